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

export async function fetchSource(key: string, url: string, type: string): Promise<number> {
  files.set(key, new File([await (await fetch(url)).blob()], key, { type }));
  return files.size;
}

// The shell's pages cannot fetch from the benchmark, so there a file arrives as a Base64 script argument.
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
): Promise<ConvertedFile> {
  const run = startConversionRun(pageHost(), tools ? undefined : null);
  try {
    const start = performance.now();
    const result = await run.convert({ file: file(key), width, height }, settings);
    const ms = performance.now() - start;
    return { bytes: toBase64(new Uint8Array(await result.blob.arrayBuffer())), ms };
  } finally {
    run.finish();
  }
}

// The reduction's own time in the pixel tools' workers, from the request to the last reply, on noise of the given
// size (pixels that are all detail): a run's first (its workers instantiate the module) and the median of the
// `rounds` after it.
export async function timeReducer(
  width: number,
  height: number,
  toWidth: number,
  toHeight: number,
  rounds: number,
): Promise<{ first: number; later: number }> {
  const session = openPixelSession();
  const noise = () => {
    const data = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < data.length; i += 1) data[i] = (i * 2654435761) >>> 24;
    for (let i = 3; i < data.length; i += 4) data[i] = 255;
    return { width, height, data };
  };
  try {
    const times: number[] = [];
    for (let round = 0; round <= rounds; round += 1) {
      const pixels = noise();
      const start = performance.now();
      await session.reduce(pixels, { width: toWidth, height: toHeight }, false);
      times.push(performance.now() - start);
    }
    const [first = NaN, ...later] = times;
    return { first, later: later.sort((a, b) => a - b)[Math.floor(later.length / 2)] ?? NaN };
  } finally {
    session.close();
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
