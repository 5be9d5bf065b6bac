// Runs inside Chromium: hands one photo's pixels to a timing worker and returns its best encode time in ms.
import type { ModuleBuild } from '../pipeline/wasm/module-build';
import type { WorkerTiming } from './webp-encode.worker';

export async function timeInWorker(
  url: string,
  width: number,
  height: number,
  build: ModuleBuild,
  quality: number,
  repeats: number,
): Promise<number> {
  const data = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const worker = new Worker(new URL('./webp-encode.worker.ts', import.meta.url), { type: 'module' });
  try {
    return await new Promise<number>((resolve, reject) => {
      worker.addEventListener('message', (event: MessageEvent<number>) => resolve(event.data));
      worker.addEventListener('error', () => reject(new Error('the timing worker failed')));
      const request: WorkerTiming = { build, width, height, data, quality, repeats };
      worker.postMessage(request, [data.buffer]);
    });
  } finally {
    worker.terminate();
  }
}
