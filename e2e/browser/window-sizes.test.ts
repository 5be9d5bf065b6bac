import { mkdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { chooseFiles, startStudioSession, type StudioSession } from './harness/studio';

// The studio at every width the desktop program's window allows, in Chromium, judged by the same rule as in the
// shell (testkit/in-page/layout-faults.js): nothing scrolls sideways, nothing covers its neighbour, no text is cut.
// The narrowest page is 339 wide: a 360-pixel window less the 21 pixels of a desktop's classic scroll bar. The
// widest and narrowest are photographed into build/screenshots beside the shell's (e2e/desktop/test_desktop_look.py).
const LAYOUT_FAULTS = readFileSync(resolve('testkit/in-page/layout-faults.js'), 'utf8').trim().replace(/;$/, '');
const WIDTHS = [339, 360, 375, 390, 412, 430, 480, 481, 520, 550, 551, 640, 790, 791, 900, 1024, 1120];
const SCREENSHOTS = resolve('build/screenshots');
const PHOTOS = ['nature/FreshFlower.jpg', 'abstract/Arc-Colors-Transparent-Wallpaper.png'];

let studio: StudioSession;
let page: Page;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await studio?.close();
});

// The studio in `language` with the two photos in its queue.
async function openWithPhotos(language: 'en' | 'de'): Promise<void> {
  await studio.open({ width: 1120, height: 810, language });
  await chooseFiles(page, PHOTOS.map(photoPath));
  await page.locator('.file-row').nth(1).waitFor();
}

// The layout faults at each of WIDTHS; `atWidth` runs at each width after they are read.
async function faultsAtEveryWidth(atWidth: (width: number) => Promise<void> = async () => {}): Promise<unknown> {
  const faults: Record<number, unknown> = {};
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: width === 1120 ? 810 : 520 });
    faults[width] = await page.evaluate(`(${LAYOUT_FAULTS})()`);
    await atWidth(width);
  }
  return faults;
}

const NO_FAULTS = Object.fromEntries(WIDTHS.map((width) => [width, { sideways: 0, overlapping: [], cut: [] }]));

// The mean colour of a region of the page as drawn, as [red, green, blue].
async function drawnColour(clip: { x: number; y: number; width: number; height: number }): Promise<number[]> {
  const picture = await page.screenshot({ clip, animations: 'disabled' });
  const mean = imagemagick(['{shot.png}', '-resize', '1x1!', '-depth', '8'], 'RGB:mean.rgb', { 'shot.png': picture });
  return Array.from(mean);
}

describe('every window size the desktop program allows', () => {
  it.each(['en', 'de'] as const)('lays out the studio with results without a fault (%s)', async (language) => {
    await openWithPhotos(language);
    await page.locator('.primary').click();
    await page.locator('.size-badge').nth(1).waitFor();
    const faults = await faultsAtEveryWidth(async (width) => {
      if (width !== 360 && width !== 1120) return;
      const picture = (part: string) => resolve(SCREENSHOTS, `chromium-${language}-${width}-${part}.png`);
      await page.screenshot({ path: picture('top'), animations: 'disabled' });
      await page.locator('.queue').evaluate((queue) => queue.scrollIntoView());
      await page.screenshot({ path: picture('queue'), animations: 'disabled' });
      await page.evaluate(() => window.scrollTo(0, 0));
    });
    expect(faults).toEqual(NO_FAULTS);
  });
});

// While a run converts, the convert row holds the Stop control beside the button's own text.
describe('every window size while a run converts', () => {
  it.each(['en', 'de'] as const)(
    'lays out the running studio with its Stop control without a fault (%s)',
    async (language) => {
      await openWithPhotos(language);
      // The canvas's encoder holds its answers until the test lets them go, so the run stays under way.
      await page.evaluate(() => {
        const held: (() => void)[] = [];
        const toBlob = HTMLCanvasElement.prototype.toBlob;
        HTMLCanvasElement.prototype.toBlob = function (this: HTMLCanvasElement, ...args: Parameters<typeof toBlob>) {
          held.push(() => toBlob.apply(this, args));
        };
        Object.assign(window, {
          releaseEncodes: () => {
            HTMLCanvasElement.prototype.toBlob = toBlob;
            for (const encode of held.splice(0)) encode();
          },
        });
      });
      await page.locator('.primary').click();
      await page.locator('.stop-button').waitFor();
      const faults = await faultsAtEveryWidth();
      await page.evaluate(() => (window as unknown as { releaseEncodes(): void }).releaseEncodes());
      await page.locator('.size-badge').nth(1).waitFor();
      expect(faults).toEqual(NO_FAULTS);
    },
  );
});

const SELECT_FACE = [0x0c, 0x20, 0x2e];
const distance = (a: number[], b: number[]) => Math.max(...a.map((part, index) => Math.abs(part - (b[index] ?? 0))));

describe('the language select', () => {
  it('shows its face in the page colour #0c202e with a light chevron, as the shell does', async () => {
    await studio.open({ width: 1120, height: 810 });
    const select = await page.locator('.language-control select').boundingBox();
    if (!select) throw new Error('no language select');
    // A strip above the text, left of the chevron.
    const face = await drawnColour({ x: select.x + 2, y: select.y + 1, width: select.width - 26, height: 3 });
    expect(distance(face, SELECT_FACE)).toBeLessThanOrEqual(3);
    // The chevron: light strokes at the select's right end, a few per cent of the box around them.
    const clip = { x: select.x + select.width - 20, y: select.y, width: 16, height: select.height };
    const chevron = await page.screenshot({ clip });
    const lightShare = ['-colorspace', 'Gray', '-threshold', '60%', '-resize', '1x1!', '-depth', '8'];
    const [light = 0] = imagemagick(['{shot.png}', ...lightShare], 'GRAY:light.raw', { 'shot.png': chevron });
    expect(light).toBeGreaterThan(5);
  });
});
