// Runs in the page (Chromium through the browser harness, WebKitGTK through the shell's test pages): the studio's own
// WebP worker session, as a convert run opens it, timed on the same pixels over and over. Each time runs from the
// request to the reply's bytes in a blob: the transfer there and back and the encode itself.
import { preferredBuild, type ModuleBuild } from '../../pipeline/wasm/module-build';
import { openWebpWorkerSession } from '../../pipeline/webp/encode-in-worker';
import { fromBase64 } from './base64';

export interface WorkerTimes {
  build: ModuleBuild;
  // The first encode of a session (the module's loading included), then each later one, in ms.
  first: number;
  later: number[];
  // The encoded file's size, so that a benchmark sees the worker encoded what it was given.
  bytes: number;
}

let pixels: Uint8Array | undefined;

// The shell's pages cannot fetch from the benchmark, so there the pixels arrive as a Base64 script argument.
export function receivePixels(base64: string): number {
  pixels = fromBase64(base64);
  return pixels.byteLength;
}

export async function fetchPixels(url: string): Promise<number> {
  pixels = new Uint8Array(await (await fetch(url)).arrayBuffer());
  return pixels.byteLength;
}

export async function timeWorker(
  width: number,
  height: number,
  quality: number,
  encodes: number,
): Promise<WorkerTimes> {
  const source = pixels;
  if (!source) throw new Error('no pixels received');
  const session = openWebpWorkerSession();
  const times: number[] = [];
  let bytes = 0;
  try {
    for (let i = 0; i < encodes; i += 1) {
      // The request transfers its buffer, so each encode gets a copy made before the clock starts.
      const data = source.slice();
      const start = performance.now();
      const blob = await session.encode({ width, height, data }, quality);
      times.push(performance.now() - start);
      bytes = blob.size;
    }
  } finally {
    session.close();
  }
  const [first = NaN, ...later] = times;
  return { build: preferredBuild(), first, later, bytes };
}
