import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type { ServedImage } from './preview-dialog.page';

const PAGE = '/e2e/browser/preview-dialog.page.ts';
let session: ChromiumSession;
let page: Page;

beforeAll(async () => {
  session = await openHarness();
  page = session.page;
});

afterAll(async () => {
  await session?.close();
});

async function served(name: string, width: number, height: number, colours: string): Promise<ServedImage> {
  const bytes = imagemagick(['-size', `${width}x${height}`, `gradient:${colours}`], `PNG24:${name}`);
  return { url: await serveFixture(page, name, bytes, 'image/png'), name, width, height };
}

const show = (id: number, original: ServedImage, result?: ServedImage) =>
  callPage(page, PAGE, 'showDialog', id, original, result);

// Whether the dialog shows a zoomed view, once every image it shows has been laid out.
async function zoomed(): Promise<boolean> {
  await page.waitForFunction(() => {
    const images = Array.from(document.querySelectorAll('dialog img'), (image) => image as HTMLImageElement);
    const levelShown = document.querySelector('.zoom-level')?.textContent !== '';
    return images.length > 0 && images.every((image) => image.complete) && levelShown;
  });
  return page.evaluate(() => {
    const transformed = Array.from(
      document.querySelectorAll('dialog img'),
      (image) => getComputedStyle(image).transform !== 'none',
    );
    if (new Set(transformed).size !== 1) throw new Error('the figures disagree about the zoom');
    return transformed[0] === true;
  });
}

async function zoomToActualPixels(): Promise<void> {
  await zoomed();
  await page.keyboard.press('1');
  await page.waitForFunction(() => document.querySelector('.zoom-level')?.textContent === '100%');
}

describe('the preview dialog while it stays open', () => {
  it('starts at fit again for a new result and for another item, and keeps the view while the images stay', async () => {
    const photo = await served('photo.png', 1200, 800, 'teal-orange');
    const firstResult = await served('result-1.png', 1200, 800, 'teal-red');
    const secondResult = await served('result-2.png', 1200, 800, 'navy-orange');
    const other = await served('other.png', 900, 1200, 'gold-purple');

    await show(1, photo);
    await zoomToActualPixels();
    await show(1, photo);
    expect(await zoomed()).toBe(true);

    await show(1, photo, firstResult);
    await page.locator('dialog img').nth(1).waitFor();
    expect(await zoomed()).toBe(false);
    await zoomToActualPixels();
    expect(await zoomed()).toBe(true);

    await show(1, photo, secondResult);
    expect(await zoomed()).toBe(false);
    await zoomToActualPixels();

    await show(2, other);
    expect(await zoomed()).toBe(false);
  });
});
