// Runs in the page (Chromium through the browser harness, WebKitGTK through the shell's test pages): conversions of
// single files with the pixel tools and with the canvas alone, whose results a benchmark judges against references
// of its own, and the PNG optimiser timed on its own.
import { pageHost } from '../../shell-bridge/host';
import { startConversionRun, type OutputSettings } from '../../pipeline/convert';
import { openPixelSession } from '../../pipeline/pixels/pixel-session';
import { fromBase64, toBase64 } from './base64';

export interface ConvertedFile {
  bytes: string;
  ms: number;
}

const files = new Map<string, File>();

// A file arrives as a Base64 script argument, since the shell's pages cannot fetch from the benchmark.
export function receiveSource(key: string, base64: string, type: string): number {
  files.set(key, new File([fromBase64(base64)], key, { type }));
  return files.size;
}

function file(key: string): File {
  const found = files.get(key);
  if (!found) throw new Error(`no file ${key}`);
  return found;
}

// `tools` false leaves the scaling and the PNG to the canvas, as the studio did before the pixel tools.
export async function convertFile(
  key: string,
  width: number,
  height: number,
  settings: OutputSettings,
  tools: boolean,
): Promise<Pick<ConvertedFile, 'bytes'>> {
  const run = startConversionRun(pageHost(), tools ? undefined : null);
  try {
    const result = await run.convert({ file: file(key), width, height }, settings);
    return { bytes: toBase64(new Uint8Array(await result.blob.arrayBuffer())) };
  } finally {
    run.finish();
  }
}

// The optimiser's own time on a PNG, from the request to the reply, in a worker that has its module already (a
// first request warms it), and what it gives.
export async function timeOptimiser(key: string): Promise<ConvertedFile> {
  const session = openPixelSession();
  try {
    await session.optimisePng(file(key));
    const start = performance.now();
    const optimised = await session.optimisePng(file(key));
    const ms = performance.now() - start;
    return { bytes: toBase64(new Uint8Array(await optimised.arrayBuffer())), ms };
  } finally {
    session.close();
  }
}
