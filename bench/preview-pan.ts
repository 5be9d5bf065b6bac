// Panning in the preview dialog, in Chromium from the built dist/: a 32 MP original and its WebP result (default
// quality, no resize, so 32 MP too) at 400 %, dragged with real pointer input for about 3 s. Measured by the frame
// intervals the page sees and Chromium's long animation frames, beside the same recording with the dialog open and
// zoomed at rest, over as long. Prints figures, never asserts a time. Run by `make bench`; bench/shell_pan.py does
// the same in the desktop shell.
import type { Page } from 'playwright-core';
import { launchChromium } from '../testkit/browser/chromium';
import { serveDist } from '../testkit/browser/dist-server';
import { recordFrames, type FrameCommand, type FrameSummary } from '../testkit/in-page/frame-recorder';
import { LARGE_PHOTOS, readPhotoList } from '../testkit/photo-list';

const PAN_MS = 3000;
// One pointer move a frame at 60 Hz, as a mouse reports at least.
const MOVES = 180;
// The shell's first window size, so both engines show the same dialog.
const WINDOW = { width: 1120, height: 810 };
const FIGURE_BOXES = 'dialog .preview-image';
const FIGURE_IMAGES = 'dialog .preview-image img';
// A 32 MP WebP encode takes tens of seconds on two busy cores.
const CONVERT_TIMEOUT_MS = 300_000;
// Decoding and drawing that follow a zoom or a pan are left to finish before the next recording.
const SETTLE_MS = 2000;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, Math.max(0, ms)));

async function waitForLevel(page: Page, level: string): Promise<void> {
  await page.waitForFunction((shown) => document.querySelector('.zoom-level')?.textContent === shown, level);
}

async function record(page: Page, during: () => Promise<void>): Promise<FrameSummary> {
  const run = (command: FrameCommand) => page.evaluate(recordFrames, command);
  await run({ command: 'start', selector: FIGURE_IMAGES });
  await during();
  const summary = await run({ command: 'stop' });
  if (!summary) throw new Error('the frame recorder returned nothing');
  return summary;
}

interface Drag {
  readonly from: { readonly x: number; readonly y: number };
  readonly by: { readonly x: number; readonly y: number };
}

// Across the original's box: from right of and below its centre to as far left of and above it.
async function dragAcrossOriginal(page: Page): Promise<Drag> {
  const box = await page.locator(FIGURE_BOXES).first().boundingBox();
  if (!box) throw new Error('the original has no box');
  const by = { x: -box.width * 0.7, y: -box.height * 0.5 };
  return { from: { x: box.x + (box.width - by.x) / 2, y: box.y + (box.height - by.y) / 2 }, by };
}

// The button pressed, the pointer moved in even steps over PAN_MS, and the button released.
async function drag(page: Page, { from, by }: Drag): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  const started = performance.now();
  for (let move = 1; move <= MOVES; move += 1) {
    await sleep(started + (move * PAN_MS) / MOVES - performance.now());
    await page.mouse.move(from.x + (by.x * move) / MOVES, from.y + (by.y * move) / MOVES);
  }
  await page.mouse.up();
}

const ms = (value: number) => `${value.toFixed(1)} ms`;

function framesLine(label: string, frames: FrameSummary): string {
  const long =
    frames.longFrames === null ? 'long animation frames not reported' : `${frames.longFrames} long animation frames`;
  return (
    `  ${`${label}:`.padEnd(5)} frame interval median ${ms(frames.medianMs)}, p95 ${ms(frames.p95Ms)}, max ${ms(frames.maxMs)}; ` +
    `${(frames.slowShare * 100).toFixed(1)}% of ${frames.frames} frames over 25 ms; ${long}; ` +
    `the view moved ${frames.moved.map((distance) => distance.toFixed(0)).join(' / ')} px (original / result)`
  );
}

const [photo] = readPhotoList(LARGE_PHOTOS);
if (!photo) throw new Error(`no photos listed in ${LARGE_PHOTOS}`);
const server = await serveDist();
const browser = await launchChromium();
try {
  const { page } = browser;
  await page.setViewportSize(WINDOW);
  await page.goto(server.url);
  await page.locator('.app').waitFor();
  await page.setInputFiles('.drop-zone input[type=file]', photo.file);
  await page.getByText('1 image added.').waitFor();
  await page.locator('.primary').click();
  await page.getByText('Converted 1 of 1 image.').waitFor({ timeout: CONVERT_TIMEOUT_MS });
  await page.getByRole('button', { name: 'Expand preview' }).click();
  await page.waitForFunction(() => document.querySelector('.zoom-level')?.textContent);
  await page.keyboard.press('1');
  await waitForLevel(page, '100%');
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  await waitForLevel(page, '400%');
  await sleep(SETTLE_MS);

  const across = await dragAcrossOriginal(page);
  const dragged = Math.hypot(across.by.x, across.by.y);
  const pan = await record(page, () => drag(page, across));
  // A pan that stalled would look as smooth as rest.
  if (pan.moved.length !== 2 || pan.moved.some((distance) => distance < dragged / 2)) {
    throw new Error(`the view did not follow a drag of ${dragged.toFixed(0)} px: it moved ${pan.moved.join(' / ')} px`);
  }
  await sleep(SETTLE_MS);
  const rest = await record(page, () => sleep(pan.durationMs));

  const megapixels = ((photo.width * photo.height) / 1e6).toFixed(1);
  console.log(
    `Chromium: panning ${photo.name} (${photo.width} × ${photo.height}, ${megapixels} MP) and its WebP q82 at 400 % ` +
      `in the preview dialog, a drag of ${dragged.toFixed(0)} px in ${(pan.durationMs / 1000).toFixed(1)} s:`,
  );
  console.log(framesLine('pan', pan));
  console.log(framesLine('rest', rest));
  console.log(
    `  pan / rest: median ${(pan.medianMs / rest.medianMs).toFixed(2)}×, p95 ${(pan.p95Ms / rest.p95Ms).toFixed(2)}×`,
  );
} finally {
  await browser.close();
  await server.close();
}
