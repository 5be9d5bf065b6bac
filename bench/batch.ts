// A new user's batch through the studio's own controller and the real pipeline, in Chromium or in the desktop shell
// (argument `chromium` or `shell`): 24 real photos of 8 MP and more imported (time to the last thumbnail) and converted
// to WebP, JPEG and PNG with a long edge of 1920, each round beside the same batch with the canvas alone scaling and
// writing the PNGs (the studio before its pixel tools) and the single-threaded native reference (libvips with libwebp,
// libjpeg-turbo or libpng), each run right after it; the engine's memory during and after each run; and the same photos
// enlarged to 32 MP converted to WebP. Prints ratios, never asserts a time. Run by `make bench`.
// For a quicker look: BENCH_ROUNDS sets the paired rounds (3), BENCH_FORMATS the formats ("webp,jpeg,png"), and
// BENCH_LARGE=0 leaves out the 32 MP batch.
import type { ImageFormat } from '../pipeline/formats';
import { reportBatch, reportImport, reportLargeBatch, type BatchRound, type ImportRound } from './batch-report';
import { openChromiumPage, openShellPage, type BatchPage } from './batch-pages';
import { runNativeBatch } from './native-batch';
import { LARGE_PHOTOS, readPhotoList, STRESS_PHOTOS } from '../testkit/photo-list';
import { ProcessSampler } from './process-memory';
import type { ConvertTiming, ImportTiming } from '../testkit/in-page/studio-batch';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const QUALITY = 82;
const MAX_EDGE = 1920;
const FORMATS = (process.env.BENCH_FORMATS ?? 'webp,jpeg,png').split(',') as ImageFormat[];
const LARGE = process.env.BENCH_LARGE !== '0';
// How long the page is left alone after a run before its memory is read again.
const SETTLE_MS = 2000;

const engine = process.argv[2];
if (engine !== 'chromium' && engine !== 'shell') throw new Error('usage: batch.ts chromium|shell');
const photos = readPhotoList(STRESS_PHOTOS);
const page: BatchPage = engine === 'chromium' ? await openChromiumPage() : await openShellPage();
const content = new ProcessSampler(...page.pageProcess);
const all = new ProcessSampler(page.processes);
const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));

async function importRound(folder: string, list: typeof photos): Promise<ImportRound> {
  await page.loadFiles(list);
  const studio = await page.call<ImportTiming>('importBatch');
  return { studio, native: await runNativeBatch('thumbnail', 112, folder) };
}

// The studio's run of the batch, measured: its own timing, the engine's CPU time and memory.
async function studioRun(format: ImageFormat): Promise<Omit<BatchRound, 'canvasAlone' | 'native'>> {
  const cpuBefore = (await all.take()).cpu;
  await content.take();
  const studio = await page.call<ConvertTiming>('convertBatch', format, QUALITY, String(MAX_EDGE));
  const during = await content.take();
  const whole = await all.take();
  await settle();
  const idle = (await all.take()).now;
  const pageAfter = (await content.take()).now;
  const cpuMs = (whole.cpu - cpuBefore) * 1000;
  return { studio, cpuMs, peak: during.peak, pageAfter, peakAll: whole.peak, idle };
}

// The batch with the canvas alone runs before the studio's in every other round, so that a machine that gets busier
// or quieter shifts both alike.
async function convertRound(format: ImageFormat, folder: string, round: number): Promise<BatchRound> {
  const withCanvasAlone = () => page.call<ConvertTiming>('convertBatch', format, QUALITY, String(MAX_EDGE), false);
  const canvasFirst = round % 2 === 1 ? await withCanvasAlone() : undefined;
  const run = await studioRun(format);
  const canvasAlone = canvasFirst ?? (await withCanvasAlone());
  return { ...run, canvasAlone, native: await runNativeBatch(format, MAX_EDGE, folder) };
}

try {
  await settle();
  const fresh = (await content.take()).now;
  const imports: ImportRound[] = [];
  for (let round = 0; round < ROUNDS; round += 1) imports.push(await importRound(STRESS_PHOTOS, photos));
  const importPeak = (await content.take()).peak;
  await settle();
  // The page's idle size: at rest with its queue, before the first conversion.
  const idle = (await content.take()).now;
  reportImport(page.engine, photos, imports, { fresh, peak: importPeak, idle });
  for (const format of FORMATS) {
    const rounds: BatchRound[] = [];
    for (let round = 0; round < ROUNDS; round += 1) rounds.push(await convertRound(format, STRESS_PHOTOS, round));
    reportBatch(page.engine, photos, format, rounds, idle);
  }
  if (LARGE) {
    await page.call('clearBatch');
    const large = readPhotoList(LARGE_PHOTOS);
    await importRound(LARGE_PHOTOS, large);
    await settle();
    const idle = (await content.take()).now;
    const run = await studioRun('webp');
    reportLargeBatch(
      page.engine,
      large,
      { ...run, native: await runNativeBatch('webp', MAX_EDGE, LARGE_PHOTOS) },
      idle,
    );
  }
} finally {
  content.stop();
  all.stop();
  await page.close();
}
