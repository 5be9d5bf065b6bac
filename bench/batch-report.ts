import type { ImageFormat } from '../pipeline/formats';
import type { NativeTiming } from './native-batch';
import { megapixels, type ListedPhoto } from '../testkit/photo-list';
import { kibibytes, mebibytes } from './process-memory';
import { median } from './measure';
import { STAGES, type StageTimes } from '../testkit/in-page/stages';
import type { ConvertTiming, ImportTiming } from '../testkit/in-page/studio-batch';

export interface ImportRound {
  studio: ImportTiming;
  native: NativeTiming;
}

export interface BatchRound {
  studio: ConvertTiming;
  // The same batch with the canvas alone scaling and writing the PNGs.
  canvasAlone: ConvertTiming;
  native: NativeTiming;
  // CPU time of all the engine's processes during the run.
  cpuMs: number;
  // The process that runs the page: its peak resident memory during the run, and what it holds a moment after.
  peak: number;
  pageAfter: number;
  // Peak resident memory of all the engine's processes during the run.
  peakAll: number;
  // All the engine's processes a moment after the run.
  idle: number;
}

// Goals of the batch ratios, where there is one.
const GOALS: Record<string, Partial<Record<ImageFormat, number>>> = {
  Chromium: { webp: 1, jpeg: 1.8, png: 1.5 },
  'desktop shell (WebKitGTK)': { webp: 1.5 },
};

// How much longer a batch may take with the pixel tools than with the canvas alone: a reduction filtered, a PNG
// written again as small as its pixels allow.
const TOOLS_GOALS: Record<ImageFormat, number> = { webp: 1.15, jpeg: 1.15, png: 1.5 };

// How far the page's process may rise above its idle size while it converts a batch one image at a time.
const PAGE_PEAK_GOAL_MIB = 600;

const seconds = (ms: number) => `${(ms / 1000).toFixed(1)} s`;
const ratio = (value: number) => `${value.toFixed(2)}×`;
const describe = (photos: readonly ListedPhoto[]) => {
  const sizes = photos.map((p) => (p.width * p.height) / 1e6);
  return `${photos.length} photos (${Math.min(...sizes).toFixed(1)}–${Math.max(...sizes).toFixed(1)} MP, ${megapixels(photos).toFixed(0)} MP in all)`;
};

// The process that runs the page around the imports: at rest before the first, its peak during them, and at rest
// with the queue afterwards (its idle size).
export interface PageAtRest {
  fresh: number;
  peak: number;
  idle: number;
}

export function reportImport(
  engine: string,
  photos: readonly ListedPhoto[],
  rounds: readonly ImportRound[],
  page: PageAtRest,
): void {
  console.log(
    `${engine}: import of ${describe(photos)}, time to the last thumbnail, median of ${rounds.length} paired rounds:`,
  );
  const added = rounds.map((r) => r.studio.added).join(', ');
  console.log(
    `  studio ${seconds(median(rounds.map((r) => r.studio.ms)))} (items added: ${added}); native decode + 112-pixel ` +
      `thumbnail (libvips, 1 thread) ${seconds(median(rounds.map((r) => r.native.ms)))}; ` +
      `ratio ${ratio(median(rounds.map((r) => r.studio.ms / r.native.ms)))}`,
  );
  console.log(
    `  page's process: ${mebibytes(page.fresh)} before the import, peak ${mebibytes(page.peak)} during the imports, ` +
      `idle ${mebibytes(page.idle)} with the queue`,
  );
}

export function reportBatch(
  engine: string,
  photos: readonly ListedPhoto[],
  format: ImageFormat,
  rounds: readonly BatchRound[],
  idle: number,
): void {
  const goal = GOALS[engine]?.[format];
  console.log(
    `${engine}: ${describe(photos)} → ${format} q82, long edge 1920, median of ${rounds.length} paired rounds:`,
  );
  const converted = rounds.map((r) => `${r.studio.converted}/${r.studio.total}`).join(', ');
  console.log(
    `  studio convertAll ${seconds(median(rounds.map((r) => r.studio.ms)))} (converted ${converted}); ` +
      `native ${seconds(median(rounds.map((r) => r.native.ms)))}; ` +
      `ratio ${ratio(median(rounds.map((r) => r.studio.ms / r.native.ms)))}${goal ? ` (goal ≤ ${goal}×)` : ''}; ` +
      `CPU time ratio ${ratio(median(rounds.map((r) => r.cpuMs / r.native.cpuMs)))}`,
  );
  console.log(
    `  with the canvas alone ${seconds(median(rounds.map((r) => r.canvasAlone.ms)))}, ${kibibytes(median(rounds.map((r) => r.canvasAlone.outputBytes)))} ` +
      `written; with the pixel tools ${kibibytes(median(rounds.map((r) => r.studio.outputBytes)))}: ` +
      `ratio ${ratio(median(rounds.map((r) => r.studio.ms / r.canvasAlone.ms)))} (goal ≤ ${TOOLS_GOALS[format]}×)`,
  );
  const stage = (name: keyof StageTimes) => seconds(median(rounds.map((r) => r.studio.stages[name])));
  console.log(`  stages summed over the batch: ${STAGES.map((name) => `${name} ${stage(name)}`).join(', ')}`);
  console.log(`  ${pageMemory(rounds, idle)}`);
  console.log(
    `  memory per run: peak of all processes ${rounds.map((r) => mebibytes(r.peakAll)).join(' → ')}; ` +
      `all processes after the run ${rounds.map((r) => mebibytes(r.idle)).join(' → ')}; ` +
      `native peak ${mebibytes(median(rounds.map((r) => r.native.peakBytes)))}`,
  );
  for (const error of new Set(rounds.flatMap((r) => [...r.studio.errors, ...r.canvasAlone.errors])))
    console.log(`  failed: ${error}`);
}

// The page's process over runs in a row, each peak against its idle size: a page that keeps what a run no longer
// needs shows peaks that climb from run to run.
function pageMemory(rounds: readonly BatchRound[], idle: number): string {
  return (
    `page's process per run (idle ${mebibytes(idle)}): peak ${rounds.map((r) => mebibytes(r.peak)).join(' → ')}, ` +
    `${rounds.map((r) => aboveIdle(r.peak, idle)).join(' / ')} above idle (goal ≤ +${PAGE_PEAK_GOAL_MIB} MiB); ` +
    `at rest after the run ${rounds.map((r) => mebibytes(r.pageAfter)).join(' → ')}`
  );
}

const aboveIdle = (bytes: number, idle: number) => `${bytes >= idle ? '+' : '−'}${mebibytes(Math.abs(bytes - idle))}`;

export function reportLargeBatch(
  engine: string,
  photos: readonly ListedPhoto[],
  round: Omit<BatchRound, 'canvasAlone'>,
  idle: number,
): void {
  console.log(`${engine}: ${describe(photos)} → webp q82, long edge 1920:`);
  console.log(
    `  converted ${round.studio.converted}/${round.studio.total} in ${seconds(round.studio.ms)} ` +
      `(native ${seconds(round.native.ms)}); peak memory: the page's process ${mebibytes(round.peak)} ` +
      `(${aboveIdle(round.peak, idle)} above its idle ${mebibytes(idle)}), ` +
      `all processes ${mebibytes(round.peakAll)} (goal < 2 GB); native ${mebibytes(round.native.peakBytes)}`,
  );
  for (const error of round.studio.errors) console.log(`  failed: ${error}`);
}
