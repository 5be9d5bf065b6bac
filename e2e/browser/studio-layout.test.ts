import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { chooseFiles, startStudioSession, type StudioSession } from './harness/studio';

// The style rules that shape the studio's layout and motion, measured in Chromium at the window sizes where they
// change, rather than looked at in pictures.
let studio: StudioSession;
let page: Page;
let folder: string;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
  folder = mkdtempSync(join(tmpdir(), 'tessmora-layout-'));
});

afterAll(async () => {
  await studio?.close();
  rmSync(folder, { recursive: true, force: true });
});

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function box(selector: string): Promise<Box> {
  const found = await page.locator(selector).first().boundingBox();
  if (!found) throw new Error(`${selector} is not shown`);
  return found;
}

const overlap = (a: Box, b: Box) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe('the studio grid', () => {
  it.each([
    [791, 'side by side', 16],
    [790, 'stacked', 12],
  ])('at %i pixels wide has the panels %s, %i pixels apart', async (width, arrangement, gap) => {
    await studio.open({ width, height: 900 });
    const images = await box('.images-panel');
    const settings = await box('.settings-panel');
    if (arrangement === 'side by side') {
      expect(settings.y).toBe(images.y);
      expect(settings.x - (images.x + images.width)).toBeCloseTo(gap, 0);
    } else {
      expect(settings.x).toBe(images.x);
      expect(settings.y - (images.y + images.height)).toBeCloseTo(gap, 0);
    }
  });
});

describe('the short-window rule', () => {
  // The preview area's width to height where its minimum height of 184 does not decide it (at 791 wide it does).
  it.each<[number, number, string, number, string]>([
    [1000, 800, 'ratio 2.8', 142, '17px'],
    [1000, 900, 'ratio 2.3', 150, '25px'],
    [791, 820, 'height 184', 142, '17px'],
    [791, 821, 'height 184', 120, '25px'],
    [790, 800, 'ratio 2.3', 112, '25px'],
  ])(
    'at %i × %i: preview area of %s, hero art %i wide, hero padding %s above',
    async (width, height, preview, art, padding) => {
      await studio.open({ width, height });
      const area = await box('.workspace-empty');
      const [measure, value] = preview.split(' ');
      if (measure === 'ratio') expect(area.width / area.height).toBeCloseTo(Number(value), 1);
      else expect(area.height).toBe(Number(value));
      expect((await box('.hero-art')).width).toBeCloseTo(art, 1);
      expect(await page.locator('.hero').evaluate((hero) => getComputedStyle(hero).paddingTop)).toBe(padding);
    },
  );
});

describe('narrow windows', () => {
  it.each([
    [551, { privacyBadge: true, heroArt: true, mainWidth: 551 - 36, previewHeight: null }],
    [550, { privacyBadge: false, heroArt: true, mainWidth: 550 - 36, previewHeight: null }],
    [481, { privacyBadge: false, heroArt: true, mainWidth: 481 - 36, previewHeight: null }],
    [480, { privacyBadge: false, heroArt: false, mainWidth: 480 - 24, previewHeight: null }],
    [360, { privacyBadge: false, heroArt: false, mainWidth: 360 - 24, previewHeight: 153 }],
  ])('at %i pixels wide: %o', async (width, expected) => {
    await studio.open({ width, height: 810 });
    const preview = await box('.workspace-empty');
    expect({
      privacyBadge: await page.locator('.top-privacy').isVisible(),
      heroArt: await page.locator('.hero-art').isVisible(),
      mainWidth: (await box('main')).width,
      previewHeight: expected.previewHeight === null ? null : preview.height,
    }).toEqual(expected);
  });

  it("keeps a row's size badge off its file name at every width, wrapping the actions at 480 and below", async () => {
    // Stored without compression, the picture shrinks by about 99 % as WebP: as wide as badge texts get.
    const path = join(folder, 'Sommerurlaub-am-Gardasee-mit-der-ganzen-Familie.png');
    writeFileSync(
      path,
      imagemagick(['-size', '1200x900', 'gradient:teal-gold', '-define', 'png:compression-level=0'], 'PNG24:raw.png'),
    );
    await studio.open({ width: 1120, height: 810, language: 'de' });
    await chooseFiles(page, [path]);
    await page.getByText('1 Bild hinzugefügt.').waitFor();
    await page.getByRole('button', { name: '1 Bild konvertieren' }).click();
    await page.locator('.size-badge').waitFor();
    expect(await page.locator('.size-badge').innerText()).toMatch(/^9\d,\d\u00a0% kleiner$/);

    const parts = {
      name: '.file-name',
      detail: '.file-detail',
      result: '.file-result',
      badge: '.size-badge',
      download: '.download-button',
      remove: '.file-actions .icon-button:last-child',
    };
    const pairs = [
      ...['name', 'detail', 'result'].flatMap((info) =>
        ['badge', 'download', 'remove'].map((action) => [info, action]),
      ),
      ['badge', 'download'],
      ['badge', 'remove'],
    ];
    for (const width of [1120, 791, 790, 551, 550, 481, 480, 420, 360]) {
      await page.setViewportSize({ width, height: 810 });
      const boxes: Record<string, Box> = {};
      for (const [part, selector] of Object.entries(parts)) boxes[part] = await box(selector);
      const overlapping = pairs
        .filter(([a = '', b = '']) => overlap(boxes[a] as Box, boxes[b] as Box))
        .map((pair) => pair.join(' and '));
      const { badge, download } = boxes as Record<keyof typeof parts, Box>;
      const wrapped = badge.y + badge.height <= download.y;
      expect({ width, overlapping, wrapped }).toEqual({ width, overlapping: [], wrapped: width <= 480 });
    }
  });
});

// The longest run of any animation (its duration times its iterations, in seconds) and transition on the page,
// on every element and on its before- and after-content, with the elements that have them.
async function longestMotion(): Promise<{ animation: string; transition: string }> {
  return page.evaluate(() => {
    const seconds = (list: string) =>
      list.split(',').map((value) => parseFloat(value) * (value.trim().endsWith('ms') ? 0.001 : 1));
    let animation = 0;
    let transition = 0;
    for (const element of Array.from(document.querySelectorAll('*'))) {
      for (const pseudo of [null, '::before', '::after']) {
        const style = getComputedStyle(element, pseudo);
        transition = Math.max(transition, ...seconds(style.transitionDuration));
        if (style.animationName === 'none') continue;
        const durations = seconds(style.animationDuration);
        const counts = style.animationIterationCount
          .split(',')
          .map((count) => (count.trim() === 'infinite' ? Infinity : Number(count)));
        durations.forEach((duration, i) => (animation = Math.max(animation, duration * (counts[i] ?? 1))));
      }
    }
    return { animation: String(animation), transition: String(transition) };
  });
}

// The spinner's turn in each of the next few frames.
async function spinnerFrames(): Promise<string[]> {
  return page.evaluate(async () => {
    const spinner = document.querySelector('.notice .spin');
    const frames: string[] = [];
    for (let i = 0; i < 6; i += 1) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      frames.push(spinner ? getComputedStyle(spinner).transform : 'no spinner');
    }
    return frames;
  });
}

describe('reduced motion', () => {
  it('cuts every animation and transition to 0.01 ms and holds the endless spinner still', async () => {
    await studio.open();
    // Three large photos made into PNG keep the spinner turning for some seconds.
    const photo = photoPath('abstract/Elephants_3840x2160.jpg');
    await chooseFiles(page, [photo, photo, photo]);
    await page.getByText('3 images added.').waitFor();
    await page.locator('.format-option', { hasText: 'PNG' }).click();
    await page.getByRole('button', { name: 'Convert 3 images' }).click();
    await page.locator('.notice .spin').waitFor();
    try {
      // The measure sees what it must: the drop zone's fade of 0.18 s and the spinner's endless turns.
      expect(await longestMotion()).toEqual({ animation: 'Infinity', transition: '0.18' });
      expect(new Set(await spinnerFrames()).size).toBeGreaterThan(1);

      await page.emulateMedia({ reducedMotion: 'reduce' });
      const reduced = await longestMotion();
      expect(Number(reduced.animation)).toBeLessThanOrEqual(0.00001);
      expect(Number(reduced.transition)).toBeLessThanOrEqual(0.00001);
      // One turn of 0.01 ms, then it stands: the same angle in every frame, no flicker.
      const frames = await spinnerFrames();
      expect(frames).toEqual(Array(frames.length).fill(frames[0]));
      expect(frames[0]).not.toBe('no spinner');
    } finally {
      await page.emulateMedia({ reducedMotion: null });
      await page.getByText('Converted 3 of 3 images.').waitFor();
    }
  });
});
