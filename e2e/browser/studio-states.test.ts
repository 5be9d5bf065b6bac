import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { chooseFiles, noticeText, startStudioSession, type StudioSession } from './harness/studio';

// The studio's main states at the window widths where its layout changes: checked by axe-core for
// accessibility faults, and photographed under build/screenshots for people to look at (not compared).
const SCREENSHOTS = resolve('build/screenshots');
const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const WIDTHS = [1120, 791, 790, 480];
const PHOTOS = ['nature/FreshFlower.jpg', 'abstract/Arc-Colors-Transparent-Wallpaper.png'];

interface Violation {
  id: string;
  nodes: { target: string[] }[];
}

let studio: StudioSession;

beforeAll(async () => {
  studio = await startStudioSession();
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await studio?.close();
});

async function axeViolations(page: Page): Promise<{ id: string; targets: string[] }[]> {
  if (!(await page.evaluate('typeof window.axe !== "undefined"'))) await page.evaluate(AXE_SOURCE);
  const violations = (await page.evaluate(
    'window.axe.run(document).then((result) => result.violations)',
  )) as Violation[];
  return violations.map(({ id, nodes }) => ({ id, targets: nodes.map((node) => node.target.join(' ')) }));
}

// Every state is looked at the same way: no axe violations, and a picture for review.
async function look(page: Page, state: string, width: number): Promise<void> {
  // Wait for every image to have loaded, so the picture shows what a person would see.
  await page.waitForFunction(() => Array.from(document.images).every((image) => image.complete));
  // A modal dialog belongs to the window, so its picture is of the window; the others show the whole page.
  const fullPage = !(await page.locator('dialog[open]').count());
  await page.screenshot({
    path: resolve(SCREENSHOTS, `studio-${state}-${width}.png`),
    fullPage,
    animations: 'disabled',
  });
  expect(await axeViolations(page), `${state} at ${width} pixels`).toEqual([]);
}

// The spoken names of the buttons that show no text, as the browser's accessibility tree computes them.
async function iconOnlyButtonNames(page: Page): Promise<string[]> {
  const names: string[] = [];
  for (const button of await page.locator('button:visible').all()) {
    if ((await button.innerText()).trim() !== '') continue;
    const role = await button.ariaSnapshot();
    names.push(/^- button "(.*)"/.exec(role)?.[1] ?? `no name: ${role}`);
  }
  return names;
}

describe('the main states of the studio', () => {
  it.each(WIDTHS)('have no accessibility violations at %i pixels wide', async (width) => {
    await studio.open({ width, height: 810 });
    const { page } = studio;
    await look(page, 'empty', width);

    await chooseFiles(page, PHOTOS.map(photoPath));
    await page.getByText('2 images added.').waitFor();
    await page.getByRole('button', { name: 'Convert 2 images' }).click();
    await page.getByText('Converted 2 of 2 images.').waitFor();
    await look(page, 'results', width);
    expect(await iconOnlyButtonNames(page)).toEqual([
      'Expand preview',
      'Preview FreshFlower.jpg',
      'Download FreshFlower-tessmora.webp',
      'Remove FreshFlower.jpg',
      'Preview Arc-Colors-Transparent-Wallpaper.png',
      'Download Arc-Colors-Transparent-Wallpaper-tessmora.webp',
      'Remove Arc-Colors-Transparent-Wallpaper.png',
    ]);

    await page.getByRole('button', { name: 'Expand preview' }).click();
    await page.locator('dialog.preview[open]').waitFor();
    await look(page, 'dialog', width);
    expect(await iconOnlyButtonNames(page)).toContain('Close preview');
    await page.keyboard.press('1');
    await page.locator('.preview-image.zoomed').first().waitFor();
    await look(page, 'dialog-zoomed', width);
    expect((await iconOnlyButtonNames(page)).slice(-4)).toEqual(['Zoom out', 'Zoom in', 'Fit image', 'Close preview']);
    await page.keyboard.press('Escape');
    await page.locator('dialog.preview').waitFor({ state: 'detached' });

    await page.locator('.format-option', { hasText: 'PNG' }).click();
    await look(page, 'png', width);

    await page.locator('.resize-label').click();
    await page.locator('#edge').fill('0');
    await page.getByText('Enter a whole number from 1 to 8192.').waitFor();
    await look(page, 'edge-error', width);
    expect(await noticeText(page)).toBe('');
  });
});
