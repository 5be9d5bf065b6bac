// What the studio writes, judged as a demanding user would, in Chromium and in the desktop shell, with the pixel
// tools and with the canvas alone (the studio before them), against references made here: reductions against
// ImageMagick's Lanczos resize of the same file (a checkerboard of 3-pixel squares must average to grey, a
// detailed photo reduced 5 times and more must come within 30 dB), and PNG results against optipng -o2 on their own
// pixels, with the optimiser's own time in the worker. Prints figures, never asserts. Run by `make bench`.
import { readFileSync } from 'node:fs';
import { fitWithin } from '../pipeline/fit';
import type { OutputSettings } from '../pipeline/convert';
import {
  checkerboard,
  decodeToRgba,
  lanczosReference,
  optipng,
  withImageMagick,
  type Rgba,
} from '../pipeline/pixels/testing/images';
import { greyLevels, psnr } from '../pipeline/pixels/testing/measures';
import { imagemagick } from '../pipeline/testing/real-encoders';
import { readPhotoList, STRESS_PHOTOS, type ListedPhoto } from '../testkit/photo-list';
import type { ConvertedFile } from '../testkit/in-page/output-quality';
import { openChromiumPage, openShellPage, type BatchPage } from './batch-pages';
import { kibibytes } from './process-memory';

const PAGE = '/testkit/in-page/output-quality.ts';
const REDUCED_PHOTOS = ['Elephants_5640x3172.jpg', 'the-mouse.jpg', 'string.jpg'];
const REDUCED_EDGE = 500;
const PNG_PHOTOS = 6;
const PNG_EDGE = 1920;
const GOAL_DEVIATION = 10;
const GOAL_PSNR = 30;
const GOAL_PNG_RATIO = 1.05;
const GOAL_OPTIMISER_MS = 500;

interface Source {
  key: string;
  bytes: Uint8Array;
  type: string;
  width: number;
  height: number;
}

const photos = readPhotoList(STRESS_PHOTOS);
const sourceOf = (photo: ListedPhoto): Source => ({
  key: photo.name,
  bytes: readFileSync(photo.file),
  type: photo.type,
  width: photo.width,
  height: photo.height,
});
const named = (name: string) => {
  const photo = photos.find((candidate) => candidate.name.endsWith(name));
  if (!photo) throw new Error(`no stress photo ${name}`);
  return photo;
};

async function send(page: BatchPage, source: Source): Promise<void> {
  await page.call('receiveSource', source.key, Buffer.from(source.bytes).toString('base64'), source.type);
}

async function convert(
  page: BatchPage,
  source: Source,
  settings: OutputSettings,
  tools: boolean,
): Promise<{ bytes: Uint8Array }> {
  const converted = await page.call<Pick<ConvertedFile, 'bytes'>>(
    'convertFile',
    source.key,
    source.width,
    source.height,
    settings,
    tools,
  );
  return { bytes: new Uint8Array(Buffer.from(converted.bytes, 'base64')) };
}

const both = async <T>(use: (tools: boolean) => Promise<T>) => ({ tools: await use(true), canvas: await use(false) });
const png = (maxEdge: number | null): OutputSettings => ({ format: 'png', quality: 82, maxEdge });
const mark = (met: boolean) => (met ? 'met' : 'NOT MET');

async function reductions(page: BatchPage): Promise<void> {
  const board = checkerboard(4000, 3000, 3);
  const boardSource: Source = {
    key: 'checkerboard.png',
    bytes: withImageMagick(board, [], 'PNG24:out.png'),
    type: 'image/png',
    width: 4000,
    height: 3000,
  };
  await send(page, boardSource);
  const deviation = await both(
    async (tools) =>
      greyLevels(decodeToRgba((await convert(page, boardSource, png(REDUCED_EDGE), tools)).bytes)).deviation,
  );
  console.log(
    `  checkerboard of 3-pixel squares, 4000 × 3000 to 500 × 375: standard deviation ${deviation.tools.toFixed(1)} grey ` +
      `levels with the pixel tools, ${deviation.canvas.toFixed(1)} with the canvas alone (goal < ${GOAL_DEVIATION}: ${mark(deviation.tools < GOAL_DEVIATION)})`,
  );
  for (const name of REDUCED_PHOTOS) {
    const photo = named(name);
    const source = sourceOf(photo);
    await send(page, source);
    const size = fitWithin(photo, REDUCED_EDGE);
    const reference = lanczosReference(decodeToRgba(source.bytes), size.width, size.height);
    const quality = await both(async (tools) =>
      psnr(decodeToRgba((await convert(page, source, png(REDUCED_EDGE), tools)).bytes), reference),
    );
    const factor = Math.max(photo.width, photo.height) / REDUCED_EDGE;
    console.log(
      `  ${photo.name} (${photo.width} × ${photo.height}) reduced ${factor.toFixed(1)}× to ${size.width} × ${size.height}: ` +
        `${quality.tools.toFixed(1)} dB against ImageMagick's Lanczos with the pixel tools, ${quality.canvas.toFixed(1)} dB with ` +
        `the canvas alone (goal ≥ ${GOAL_PSNR} dB: ${mark(quality.tools >= GOAL_PSNR)})`,
    );
  }
}

function samePixels(a: Rgba, b: Rgba): boolean {
  return a.width === b.width && a.height === b.height && Buffer.from(a.data).equals(Buffer.from(b.data));
}

// The optimiser is judged on the canvas's own PNG of the conversion: exactly its pixels, against optipng -o2 on them.
async function pngResults(page: BatchPage, source: Source, label: string, maxEdge: number | null): Promise<void> {
  await send(page, source);
  const { tools, canvas } = await both((useTools) => convert(page, source, png(maxEdge), useTools));
  const canvasSource: Source = {
    ...source,
    key: `${source.key} as the canvas wrote it`,
    bytes: canvas.bytes,
    type: 'image/png',
  };
  await send(page, canvasSource);
  const optimiser = await page.call<ConvertedFile>('timeOptimiser', canvasSource.key);
  const optimised = new Uint8Array(Buffer.from(optimiser.bytes, 'base64'));
  const reference = optipng(canvas.bytes).length;
  const ratio = optimised.length / reference;
  const decoded = decodeToRgba(canvas.bytes);
  const same = samePixels(decodeToRgba(optimised), decoded);
  console.log(
    `  ${label} (${decoded.width} × ${decoded.height}): the canvas's PNG ${kibibytes(canvas.bytes.length)}, optimised ` +
      `${kibibytes(optimised.length)} (${percentSmaller(optimised.length, canvas.bytes.length)}, ${same ? 'same pixels' : 'OTHER PIXELS'}) ` +
      `in ${optimiser.ms.toFixed(0)} ms; optipng -o2 on the same pixels ${kibibytes(reference)}: ${ratio.toFixed(3)}× ` +
      `(goal ≤ ${GOAL_PNG_RATIO}: ${mark(ratio <= GOAL_PNG_RATIO && same)}); the studio's result ${kibibytes(tools.bytes.length)}`,
  );
}

const percentSmaller = (ours: number, theirs: number) => `${((1 - ours / theirs) * 100).toFixed(0)} % smaller`;

async function pngs(page: BatchPage): Promise<void> {
  for (const photo of photos.slice(0, PNG_PHOTOS))
    await pngResults(page, sourceOf(photo), `${photo.name} within ${PNG_EDGE}`, PNG_EDGE);
  // Real art, flat and opaque: the canvas writes it many times larger than it needs.
  const desert = named('desert.png');
  const crop = imagemagick([desert.file, '-crop', '1200x800+1600+900', '+repage'], 'PNG24:crop.png');
  await pngResults(
    page,
    { key: 'desert crop.png', bytes: crop, type: 'image/png', width: 1200, height: 800 },
    'a flat crop of desert.png, no resize',
    null,
  );
  console.log(`  (the optimiser's goal: ≤ ${GOAL_OPTIMISER_MS} ms for a photo of about 1920 × 1280 in the worker)`);
}

for (const open of [() => openChromiumPage(PAGE), () => openShellPage()]) {
  const page = await open();
  try {
    console.log(`${page.engine}: what the studio writes`);
    await reductions(page);
    await pngs(page);
  } finally {
    await page.close();
  }
}
