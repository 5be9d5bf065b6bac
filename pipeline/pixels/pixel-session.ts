import type { Size } from '../fit';
import { MEDIA_TYPES } from '../formats';
import type { PixelRecord } from '../pixel-record';
import { copyIntoBlob, openWorkerSession } from '../wasm/worker-session';
import { pixelToolsPageModule } from './load-pixel-tools';
import type { PixelRequest } from './pixel-messages';

export function startPixelWorker(): Worker {
  return new Worker(new URL('./pixels.worker.ts', import.meta.url), { type: 'module' });
}

// The pixel tools of one convert run, in one worker off the interface thread. Neither tool may make a conversion
// fail: a reduction that fails leaves the drawing to the canvas, as without the tools, and a PNG the optimiser
// cannot better stays as the canvas made it. Buffers handed in are transferred. `close` terminates the worker:
// call it when nothing is under way.
export interface PixelSession {
  // The pixels reduced to `to` (straight-alpha RGBA), or undefined when the worker could not reduce them.
  reduce(pixels: PixelRecord, to: Size, whiteMatte: boolean): Promise<Uint8ClampedArray<ArrayBuffer> | undefined>;
  // The smaller of `png` and a copy of exactly its pixels written as small as they allow.
  optimisePng(png: Blob): Promise<Blob>;
  close(): void;
}

// The reply's buffer was transferred to the page: the pixels stay in it, uncopied.
function asPixels(reply: ArrayBuffer | ArrayBufferView): Uint8ClampedArray<ArrayBuffer> {
  if (reply instanceof ArrayBuffer) return new Uint8ClampedArray(reply);
  if (reply.buffer instanceof ArrayBuffer) return new Uint8ClampedArray(reply.buffer, reply.byteOffset, reply.byteLength);
  throw new Error('the reduced pixels arrived in a shared buffer');
}

export function openPixelSession(startWorker: () => Worker = startPixelWorker): PixelSession {
  const session = openWorkerSession(startWorker, pixelToolsPageModule);
  return {
    async reduce(pixels, to, whiteMatte) {
      const request: PixelRequest = { job: 'reduce', pixels, toWidth: to.width, toHeight: to.height, whiteMatte };
      try {
        return await session.request(request, [pixels.data.buffer], asPixels);
      } catch {
        return undefined;
      }
    },
    async optimisePng(png) {
      try {
        const bytes = new Uint8Array(await png.arrayBuffer());
        const request: PixelRequest = { job: 'optimisePng', png: bytes };
        const optimised = await session.request(request, [bytes.buffer], (reply) => copyIntoBlob(reply, MEDIA_TYPES.png));
        return optimised.size < png.size ? optimised : png;
      } catch {
        return png;
      }
    },
    close: () => session.close(),
  };
}
