import type { Size } from '../fit';
import { MEDIA_TYPES } from '../formats';
import type { PixelRecord, PixelRows } from '../pixel-record';
import { copyIntoBlob, openWorkerSession, type WorkerSession } from '../wasm/worker-session';
import { pixelToolsPageModule } from './load-pixel-tools';
import type { PixelRequest } from './pixel-messages';
import { reductionHalves, type ReductionPart } from './reduction-parts';

export function startPixelWorker(): Worker {
  return new Worker(new URL('./pixels.worker.ts', import.meta.url), { type: 'module' });
}

// The pixel tools of one convert run, in workers off the interface thread. Neither tool may make a conversion
// fail: a reduction that fails leaves the drawing to the canvas, as without the tools, and a PNG the optimiser
// cannot better stays as the canvas made it. Buffers handed in are transferred. `close` terminates the workers:
// call it when nothing is under way.
export interface PixelSession {
  // The pixels reduced to `to` (straight-alpha RGBA), or undefined when the worker could not reduce them. Each
  // worker's band is read from `source` before the call returns.
  reduce(source: PixelRows, to: Size, whiteMatte: boolean): Promise<Uint8ClampedArray<ArrayBuffer> | undefined>;
  // Starts writing `pixels`, those just put on the canvas, as small as they allow while the canvas writes its PNG;
  // `optimisePng` takes that file where the canvas's PNG holds exactly those pixels, and writes its own otherwise.
  writeAhead(pixels: PixelRecord): void;
  // The smaller of `png` and a copy of exactly its pixels written as small as they allow.
  optimisePng(png: Blob): Promise<Blob>;
  close(): void;
}

// The reply's buffer was transferred to the page: the pixels stay in it, uncopied.
function asPixels(reply: ArrayBuffer | ArrayBufferView): Uint8ClampedArray<ArrayBuffer> {
  if (reply instanceof ArrayBuffer) return new Uint8ClampedArray(reply);
  if (reply.buffer instanceof ArrayBuffer)
    return new Uint8ClampedArray(reply.buffer, reply.byteOffset, reply.byteLength);
  throw new Error('the reduced pixels arrived in a shared buffer');
}

export function openPixelSession(startWorker: () => Worker = startPixelWorker): PixelSession {
  const [session, helper] = [
    openWorkerSession(startWorker, pixelToolsPageModule),
    openWorkerSession(startWorker, pixelToolsPageModule),
  ];
  const reducePart = (
    on: WorkerSession,
    data: Uint8ClampedArray<ArrayBuffer>,
    source: PixelRows,
    to: Size,
    whiteMatte: boolean,
    part: ReductionPart,
  ) => {
    const band = { width: source.width, height: part.bandEnd - part.bandFirst, data };
    const request: PixelRequest = {
      job: 'reduce',
      band,
      bandFirst: part.bandFirst,
      height: source.height,
      toWidth: to.width,
      toHeight: to.height,
      whiteMatte,
      firstRow: part.firstRow,
      rowCount: part.rowCount,
    };
    return on.request(request, [data.buffer], asPixels);
  };
  return {
    async reduce(source, to, whiteMatte) {
      const [top, bottom] = reductionHalves(source.height, to.height);
      try {
        // Every band is read before the first wait.
        const topRows = source.read(top.bandFirst, top.bandEnd);
        if (!bottom) return await reducePart(session, topRows, source, to, whiteMatte, top);
        const bottomRows = source.read(bottom.bandFirst, bottom.bandEnd);
        const [upper, lower] = await Promise.all([
          reducePart(session, topRows, source, to, whiteMatte, top),
          reducePart(helper, bottomRows, source, to, whiteMatte, bottom),
        ]);
        const whole = new Uint8ClampedArray(upper.length + lower.length);
        whole.set(upper);
        whole.set(lower, upper.length);
        return whole;
      } catch {
        return undefined;
      }
    },
    writeAhead(pixels) {
      const request: PixelRequest = { job: 'writeAhead', pixels };
      // A failure leaves nothing written ahead; the PNG is then written from the canvas's file.
      session.request(request, [pixels.data.buffer], () => undefined).catch(() => undefined);
    },
    async optimisePng(png) {
      try {
        const bytes = new Uint8Array(await png.arrayBuffer());
        const request: PixelRequest = { job: 'optimisePng', png: bytes };
        const optimised = await session.request(request, [bytes.buffer], (reply) =>
          copyIntoBlob(reply, MEDIA_TYPES.png),
        );
        return optimised.size < png.size ? optimised : png;
      } catch {
        return png;
      }
    },
    close() {
      session.close();
      helper.close();
    },
  };
}
