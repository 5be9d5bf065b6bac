import type { CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { chooseFiles, startStudioSession, type StudioSession } from './harness/studio';

// Zoom and pan in the studio's preview dialog, in Chromium from the built dist/: original and result must show
// the same region, at one image pixel per device pixel at 100 %, however the user zooms and pans.
const FLOWER = photoPath('nature/FreshFlower.jpg'); // 1600 × 1203
const FLOWER_SIZE = { width: 1600, height: 1203 };

let studio: StudioSession;
let page: Page;
let devtools: CDPSession;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
  devtools = await page.context().newCDPSession(page);
});

afterAll(async () => {
  await studio?.close();
});

interface Point {
  x: number;
  y: number;
}

// What one figure of the dialog shows: device pixels per pixel of its image on each axis, the point of the
// picture (0 to 1) at its box's centre, and how its image is drawn.
interface Figure {
  pixelScale: Point;
  centre: Point;
  transformed: boolean;
  rendering: string;
  src: string;
  pixelRatio: number;
  pixels: Point;
  // The inside of the box and the image's rectangle on screen, in CSS pixels.
  box: { left: number; top: number; width: number; height: number };
  shown: { left: number; top: number; width: number; height: number };
}

async function figures(): Promise<Figure[]> {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>('dialog .preview-image'), (box) => {
      const image = box.querySelector('img');
      if (!image) throw new Error('a box without its image');
      const shown = image.getBoundingClientRect();
      const outer = box.getBoundingClientRect();
      const inside = {
        left: outer.left + box.clientLeft,
        top: outer.top + box.clientTop,
        width: box.clientWidth,
        height: box.clientHeight,
      };
      const style = getComputedStyle(image);
      return {
        pixelScale: {
          x: (shown.width * devicePixelRatio) / image.naturalWidth,
          y: (shown.height * devicePixelRatio) / image.naturalHeight,
        },
        centre: {
          x: (outer.left + outer.width / 2 - shown.left) / shown.width,
          y: (outer.top + outer.height / 2 - shown.top) / shown.height,
        },
        transformed: style.transform !== 'none',
        rendering: style.imageRendering,
        src: image.src,
        pixelRatio: devicePixelRatio,
        pixels: { x: image.naturalWidth, y: image.naturalHeight },
        box: inside,
        shown: { left: shown.left, top: shown.top, width: shown.width, height: shown.height },
      };
    }),
  );
}

// Both figures show the same region: the point of the picture at their centres lies within a device pixel of
// each other, and within half a device pixel of `centre` when given (each picture starts on a whole device pixel).
function expectSameRegion([original, result]: Figure[], centre?: Point): void {
  if (!original || !result) throw new Error('expected two figures');
  const devicePixels = (figure: Figure, a: Point, b: Point) => ({
    x: Math.abs(a.x - b.x) * figure.shown.width * figure.pixelRatio,
    y: Math.abs(a.y - b.y) * figure.shown.height * figure.pixelRatio,
  });
  const apart = devicePixels(original, original.centre, result.centre);
  expect(Math.max(apart.x, apart.y)).toBeLessThanOrEqual(1);
  if (!centre) return;
  for (const figure of [original, result]) {
    const off = devicePixels(figure, figure.centre, centre);
    expect(Math.max(off.x, off.y)).toBeLessThanOrEqual(0.5 + 1e-3);
  }
}

function expectPixelScale(figure: Figure | undefined, scale: number): void {
  expect(figure?.pixelScale.x).toBeCloseTo(scale, 3);
  expect(figure?.pixelScale.y).toBeCloseTo(scale, 3);
}

const levelText = () => page.locator('.zoom-level').innerText();
const announced = () => page.locator('dialog [aria-live=polite]').innerText();

async function waitForLevel(level: string): Promise<void> {
  await page.waitForFunction((shown) => document.querySelector('.zoom-level')?.textContent === shown, level);
}

async function expectFit(level: string): Promise<void> {
  await waitForLevel(level);
  for (const figure of await figures()) {
    expect([figure.transformed, figure.rendering, figure.centre.x, figure.centre.y]).toEqual([false, 'auto', 0.5, 0.5]);
  }
}

// The device pixels of the page as a screenshot has them: RGB, row by row.
async function screenPixels(): Promise<{ width: number; rgb: Uint8Array }> {
  const { data } = (await devtools.send('Page.captureScreenshot', { format: 'png' })) as { data: string };
  const png = new Uint8Array(Buffer.from(data, 'base64'));
  // The width stands in the PNG header, right after the signature and the header chunk's length and type.
  const width = new DataView(png.buffer, png.byteOffset).getUint32(16);
  return { width, rgb: imagemagick(['{shot.png}', '-depth', '8'], 'RGB:shot.rgb', { 'shot.png': png }) };
}

async function openDialogOnResult(format: 'PNG' | 'WebP', maxEdge?: number): Promise<void> {
  await chooseFiles(page, [FLOWER]);
  await page.getByText('1 image added.').waitFor();
  await page.locator('.format-option', { hasText: format }).click();
  if (maxEdge) {
    await page.locator('.resize-label').click();
    await page.locator('#edge').fill(String(maxEdge));
  }
  await page.getByRole('button', { name: 'Convert 1 image' }).click();
  await page.getByText('Converted 1 of 1 image.').waitFor();
  await page.getByRole('button', { name: 'Expand preview' }).click();
  await page.locator('dialog.preview[open]').waitFor();
  await page.waitForFunction(() => document.querySelector('.zoom-level')?.textContent !== '');
}

// Loads the studio again in a window of this scale factor (emulated; headless Chromium reports no change of it to
// a page that is already open).
async function reloadAtPixelRatio(ratio: number): Promise<void> {
  const { width, height } = page.viewportSize() ?? { width: 1120, height: 810 };
  await devtools.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
  await page.reload();
  await page.locator('.app').waitFor();
  expect(await page.evaluate(() => devicePixelRatio)).toBe(ratio);
}

beforeEach(async () => {
  await devtools.send('Emulation.clearDeviceMetricsOverride');
  await studio.open();
});

// The level fit has for the original as laid out, as the dialog shows it.
async function fitLevelText(): Promise<string> {
  const [original] = await figures();
  const ratio = await page.evaluate(() => devicePixelRatio);
  return `${Math.round(((original?.shown.width ?? 0) * ratio * 100) / FLOWER_SIZE.width)}%`;
}

// Compares the screen's pixels at the same places of both boxes, every 5 CSS pixels: all of them match, while
// the same comparison one device pixel off finds many that differ, so the samples can tell a shift of one pixel.
async function expectSamePixels([original, result]: Figure[]): Promise<void> {
  if (!original || !result) throw new Error('expected two figures');
  const { width, rgb } = await screenPixels();
  const ratio = await page.evaluate(() => devicePixelRatio);
  const pixel = (x: number, y: number) => {
    const index = (Math.floor(y * ratio) * width + Math.floor(x * ratio)) * 3;
    return [rgb[index] ?? -1, rgb[index + 1] ?? -1, rgb[index + 2] ?? -1];
  };
  const differing = (shift: number) => {
    let count = 0;
    let samples = 0;
    for (let y = 2; y < original.box.height - 2; y += 5) {
      for (let x = 2; x < original.box.width - 2; x += 5) {
        const a = pixel(original.box.left + x, original.box.top + y);
        const b = pixel(result.box.left + x + shift / ratio, result.box.top + y);
        if (a.some((value, channel) => Math.abs(value - (b[channel] ?? -1)) > 2)) count++;
        samples++;
      }
    }
    return count / samples;
  };
  expect(differing(0)).toBe(0);
  expect(differing(1)).toBeGreaterThan(0.05);
}

async function dragBy(figure: Figure | undefined, delta: Point): Promise<void> {
  if (!figure) throw new Error('no figure to drag');
  const from = { x: figure.box.left + figure.box.width / 2, y: figure.box.top + figure.box.height / 2 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + delta.x, from.y + delta.y, { steps: 4 });
  await page.mouse.up();
}

describe('zoom in the preview dialog', () => {
  it.each([1, 2])(
    'shows original and result pixel for pixel at actual size, by key and by button, at a window scale of %i',
    async (ratio) => {
      await reloadAtPixelRatio(ratio);
      await openDialogOnResult('PNG');
      const fit = await fitLevelText();
      await expectFit(fit);
      const fitted = await figures();

      await page.keyboard.press('1');
      await waitForLevel('100%');
      const actual = await figures();
      for (const figure of actual) {
        expectPixelScale(figure, 1);
        expect(figure.rendering).toBe('pixelated');
      }
      expectSameRegion(actual, { x: 0.5, y: 0.5 });
      await expectSamePixels(actual);
      expect(await announced()).toBe('Zoom 100%');
      // The same two images, each still through its one object URL: zoom is a transform, not another picture.
      expect(actual.map((figure) => figure.src)).toEqual(fitted.map((figure) => figure.src));
      expect(await page.locator('dialog img').count()).toBe(2);

      await page.keyboard.press('0');
      await expectFit(fit);
      const zoomIn = page.getByRole('button', { name: 'Zoom in' });
      await zoomIn.click();
      if (ratio === 1) await zoomIn.click(); // fit, 50 %, 100 %
      await waitForLevel('100%');
      const byButton = await figures();
      for (const figure of byButton) expectPixelScale(figure, 1);
      expectSameRegion(byButton, { x: 0.5, y: 0.5 });

      await page.getByRole('button', { name: 'Fit image' }).click();
      await expectFit(fit);
      expect(await announced()).toBe(`Zoom ${fit}`);
    },
  );

  it('pans both figures together by dragging either and by the arrow keys, up to the edges', async () => {
    await openDialogOnResult('PNG');
    await page.keyboard.press('1');
    await waitForLevel('100%');
    const [original, result] = await figures();
    await dragBy(original, { x: -120, y: -80 });
    expectSameRegion(await figures(), { x: 0.5 + 120 / 1600, y: 0.5 + 80 / 1203 });
    await dragBy(result, { x: 60, y: 40 });
    expectSameRegion(await figures(), { x: 0.5 + 60 / 1600, y: 0.5 + 40 / 1203 });

    const resultBox = page.locator('.preview-image').nth(1);
    await resultBox.focus();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowUp');
    const step = { x: (result?.box.width ?? 0) / 8, y: (result?.box.height ?? 0) / 8 };
    expectSameRegion(await figures(), { x: 0.5 + (60 - step.x) / 1600, y: 0.5 + (40 - step.y) / 1203 });
    expect(await resultBox.evaluate((element) => getComputedStyle(element).outlineStyle)).toBe('solid');

    // The picture's top-left corner stops at the boxes' top-left corner.
    await dragBy(original, { x: 3000, y: 3000 });
    const atCorner = await figures();
    expectSameRegion(atCorner, { x: (original?.box.width ?? 0) / 2 / 1600, y: (original?.box.height ?? 0) / 2 / 1203 });
    for (const figure of atCorner) {
      expect(figure.shown.left).toBeCloseTo(figure.box.left, 1);
      expect(figure.shown.top).toBeCloseTo(figure.box.top, 1);
    }
  });

  it('zooms around the pointer with the wheel and with a pinch of two fingers, and pans with one', async () => {
    await openDialogOnResult('PNG');
    const [original, result] = await figures();
    if (!original || !result) throw new Error('expected two figures');
    // The point of the picture under a place of the original box, in either figure (the same place in the result's).
    // Whole CSS pixels: wheel events carry whole-pixel positions.
    const pointer = {
      x: Math.round(original.box.left + original.box.width * 0.3),
      y: Math.round(original.box.top + original.box.height * 0.7),
    };
    const under = (figure: Figure | undefined, index: number) => {
      const shift = index === 0 ? 0 : result.box.left - original.box.left;
      return {
        x: (pointer.x + shift - (figure?.shown.left ?? 0)) / (figure?.shown.width ?? 1),
        y: (pointer.y - (figure?.shown.top ?? 0)) / (figure?.shown.height ?? 1),
      };
    };
    // The point stays under the pointer within half a device pixel.
    const expectStill = async (point: Point) => {
      const now = await figures();
      for (const [index, figure] of now.entries()) {
        const at = under(figure, index);
        expect(Math.abs(at.x - point.x) * figure.shown.width).toBeLessThanOrEqual(0.501);
        expect(Math.abs(at.y - point.y) * figure.shown.height).toBeLessThanOrEqual(0.501);
      }
      return now;
    };
    const point = under(original, 0);
    const fit = await levelText();

    await page.mouse.move(pointer.x, pointer.y);
    await page.mouse.wheel(0, -100);
    await page.waitForFunction((before) => document.querySelector('.zoom-level')?.textContent !== before, fit);
    const wheeled = await expectStill(point);
    expect(wheeled[0]?.pixelScale.x).toBeCloseTo(original.pixelScale.x * Math.exp(1 / 3), 3);

    await devtools.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
    const touch = async (type: 'touchStart' | 'touchMove' | 'touchEnd', points: Point[]) =>
      devtools.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((at, id) => ({ ...at, id })) });
    await touch('touchStart', [
      { x: pointer.x - 20, y: pointer.y },
      { x: pointer.x + 20, y: pointer.y },
    ]);
    await touch('touchMove', [
      { x: pointer.x - 40, y: pointer.y },
      { x: pointer.x + 20, y: pointer.y },
    ]);
    await touch('touchMove', [
      { x: pointer.x - 40, y: pointer.y },
      { x: pointer.x + 40, y: pointer.y },
    ]);
    await touch('touchEnd', []);
    const pinched = await expectStill(point);
    expect(pinched[0]?.pixelScale.x).toBeCloseTo((wheeled[0]?.pixelScale.x ?? 0) * 2, 3);

    const before = pinched[0]?.centre ?? { x: 0, y: 0 };
    await touch('touchStart', [pointer]);
    await touch('touchMove', [{ x: pointer.x - 30, y: pointer.y - 20 }]);
    await touch('touchEnd', []);
    const shown = pinched[0]?.shown ?? { width: 1, height: 1 };
    expectSameRegion(await figures(), { x: before.x + 30 / shown.width, y: before.y + 20 / shown.height });

    // Zooming out below fit with the wheel ends at fit.
    await page.mouse.wheel(0, 1000);
    await page.mouse.wheel(0, 1000);
    await expectFit(fit);
  });

  it('lays a resized result over the same region as the original', async () => {
    await openDialogOnResult('WebP', 800);
    await page.keyboard.press('1');
    await waitForLevel('100%');
    const [original, result] = await figures();
    expectPixelScale(original, 1);
    expect(result?.pixels).toEqual({ x: 800, y: 602 });
    expect(result?.pixelScale.x).toBeCloseTo(2, 3);
    expect(result?.pixelScale.y).toBeCloseTo(1203 / 602, 3);
    expectSameRegion([original as Figure, result as Figure], { x: 0.5, y: 0.5 });
    await dragBy(result, { x: 200, y: -90 });
    expectSameRegion(await figures(), { x: 0.5 - 200 / 1600, y: 0.5 + 90 / 1203 });
  });

  it('shows no level and does not zoom while a picture is not laid out', async () => {
    await openDialogOnResult('PNG');
    const fit = await levelText();
    // The result's picture loses its layout, as it has none while its image is still loading.
    const hidden = await page.addStyleTag({ content: 'dialog figure:nth-of-type(2) img { display: none; }' });
    await waitForLevel('');
    await page.keyboard.press('1');
    await page.keyboard.press('+');
    expect((await figures())[0]?.transformed).toBe(false);
    expect(await levelText()).toBe('');

    await hidden.evaluate((style) => (style as HTMLStyleElement).remove());
    await expectFit(fit);
    await page.keyboard.press('1');
    await waitForLevel('100%');
    for (const figure of await figures()) expectPixelScale(figure, 1);
  });

  it('starts at fit again when the dialog opens again', async () => {
    await openDialogOnResult('PNG');
    const fit = await fitLevelText();
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    await waitForLevel('100%');
    await page.keyboard.press('Escape');
    await page.locator('dialog.preview').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Expand preview' }).click();
    await expectFit(fit);
  });

  it('names its controls in German and marks the ones that do not apply', async () => {
    await studio.open({ language: 'de' });
    await chooseFiles(page, [FLOWER]);
    await page.getByText('1 Bild hinzugefügt.').waitFor();
    await page.getByRole('button', { name: 'Vorschau vergrößern' }).click();
    await page.waitForFunction(() => document.querySelector('.zoom-level')?.textContent !== '');
    const buttons = () =>
      page
        .locator('.zoom-controls button')
        .evaluateAll((elements) =>
          elements.map((element) => ['aria-label', 'title', 'aria-disabled'].map((name) => element.getAttribute(name))),
        );
    expect(await buttons()).toEqual([
      ['Verkleinern', 'Verkleinern (-)', 'true'],
      ['Vergrößern', 'Vergrößern (+)', null],
      ['Bild einpassen', 'Bild einpassen (0)', 'true'],
    ]);
    expect(await page.getByRole('group', { name: 'Original' }).getAttribute('aria-describedby')).toBe('zoom-help');
    expect(await page.locator('#zoom-help').textContent()).toBe(
      'Zoome mit + und -, zeige mit 1 die tatsächlichen Pixel und mit 0 das ganze Bild. ' +
        'Verschiebe ein vergrößertes Bild mit den Pfeiltasten oder durch Ziehen.',
    );

    // Pressed where it no longer applies, a button keeps the focus, so the keys still reach the dialog.
    const zoomIn = page.getByRole('button', { name: 'Vergrößern', exact: true });
    await page.keyboard.press('1');
    for (let press = 0; press < 3; press++) await zoomIn.click();
    await waitForLevel('800\u00a0%');
    expect(await announced()).toBe('Zoomstufe 800\u00a0%');
    expect(await buttons()).toEqual([
      ['Verkleinern', 'Verkleinern (-)', null],
      ['Vergrößern', 'Vergrößern (+)', 'true'],
      ['Bild einpassen', 'Bild einpassen (0)', null],
    ]);
    await zoomIn.click({ force: true });
    expect(await zoomIn.evaluate((element) => element === document.activeElement)).toBe(true);
    expect(await levelText()).toBe('800\u00a0%');
    await page.keyboard.press('-');
    await waitForLevel('400\u00a0%');
  });
});
