// Runs in the page (Chromium through the browser harness, WebKitGTK through the shell's test pages): the studio's
// own controller with the real pipeline, timed as a user's batch would run.
import { pageHost } from '../../shell-bridge/host';
import { startConversionRun } from '../../pipeline/convert';
import type { ImageFormat } from '../../pipeline/formats';
import { catalogFor } from '../../ui/i18n/catalogs';
import { renderText } from '../../ui/i18n/deferred-text';
import { chooseStartLanguage } from '../../ui/i18n/language-preference';
import { Studio } from '../../ui/studio/controller';
import { studioDependencies } from '../../ui/studio/dependencies';
import { fromBase64 } from './base64';
import { watchStages, type StageTimes } from './stages';

export interface BatchFile {
  url: string;
  name: string;
  type: string;
}

export interface ImportTiming {
  ms: number;
  added: number;
}

export interface ConvertTiming {
  ms: number;
  converted: number;
  total: number;
  outputBytes: number;
  // Each failed item's row text, for a benchmark that must not time failures as work.
  errors: string[];
  stages: StageTimes;
}

let studio: Studio | undefined;
let pending: File[] = [];
// Set for a run that leaves the scaling and the PNG to the canvas alone, as the studio did before the pixel tools.
let canvasAlone = false;

// The studio as the page runs it, but for that choice.
function current(): Studio {
  const host = pageHost();
  studio ??= new Studio(
    { ...studioDependencies(host), startConversionRun: () => startConversionRun(host, canvasAlone ? null : undefined) },
    chooseStartLanguage(),
  );
  return studio;
}

// Files wait here until `importBatch` hands them to the studio at once, as a drop of many files would.
export async function fetchBatchFiles(files: BatchFile[]): Promise<number> {
  for (const { url, name, type } of files) pending.push(new File([await (await fetch(url)).blob()], name, { type }));
  return pending.length;
}

// The shell's pages cannot fetch from the benchmark, so its files arrive as Base64 script arguments.
export function receiveBatchFile(base64: string, name: string, type: string): number {
  pending.push(new File([fromBase64(base64)], name, { type }));
  return pending.length;
}

// Time from handing the files over to the last thumbnail: the import appends its items when every file is read.
export async function importBatch(): Promise<ImportTiming> {
  const files = pending;
  pending = [];
  current().clearQueue();
  const start = performance.now();
  await current().importFiles(files);
  return { ms: performance.now() - start, added: current().state.items.length };
}

export async function convertBatch(
  format: ImageFormat,
  quality: number,
  maxEdgeText: string,
  tools = true,
): Promise<ConvertTiming> {
  canvasAlone = !tools;
  const studio = current();
  studio.changeSetting({ format });
  studio.changeSetting({ quality });
  studio.changeSetting({ resize: true });
  studio.changeSetting({ maxEdgeText });
  const watch = watchStages();
  const start = performance.now();
  let stages: StageTimes;
  try {
    await studio.convertAll();
  } finally {
    stages = watch.finish();
  }
  const ms = performance.now() - start;
  const { items, language } = studio.state;
  return {
    ms,
    converted: items.filter((item) => item.result).length,
    total: items.length,
    outputBytes: items.reduce((sum, item) => sum + (item.result?.blob.size ?? 0), 0),
    errors: items.flatMap((item) =>
      item.error ? [`${item.file.name}: ${renderText(item.error, catalogFor(language))}`] : [],
    ),
    stages,
  };
}

// Leaves the queue empty, so the page holds nothing of a batch between benchmarks.
export function clearBatch(): void {
  current().clearQueue();
}
