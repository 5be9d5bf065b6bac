import { ImageError, type ImageErrorCode } from '../image-error';
import { MEDIA_TYPES } from '../formats';
import { copyIntoBlob, openWorkerSession, WorkerRequestError, type WorkerFailure } from '../wasm/worker-session';
import { webpPageModule } from './load-encoder';
import type { PixelRecord } from '../pixel-record';
import type { WebpRequest } from './webp-messages';

export function startWebpWorker(): Worker {
  return new Worker(new URL('./webp.worker.ts', import.meta.url), { type: 'module' });
}

const FAILURE_CODES: Record<WorkerFailure, ImageErrorCode> = {
  answeredNull: 'webpEncode',
  notStarted: 'webpStart',
  unreadable: 'webpResponse',
};

// Encodes for a series of conversions in one worker. In WebKitGTK a freshly instantiated encoder module now and
// then faulted in its first encode (out-of-bounds traps, other bytes) while JavaScriptCore compiled its code
// concurrently; the shell turns that off, and the worker and its module instance live for the whole series. The
// page compiles the module once and every worker instantiates it, rather than each fetching and compiling a module
// of its own: where the shell keeps JavaScriptCore's compilation on the thread that runs the code, a worker's first
// encode otherwise waited for the module to compile and tier up anew (about a second of each run). The pixel
// buffer is transferred, so `pixels.data` is unusable afterwards. `close` terminates the worker at once: call it
// when no encode is under way.
export interface WebpWorkerSession {
  encode(pixels: PixelRecord, quality: number): Promise<Blob>;
  close(): void;
}

export function openWebpWorkerSession(startWorker: () => Worker = startWebpWorker): WebpWorkerSession {
  const session = openWorkerSession(startWorker, webpPageModule);
  return {
    async encode(pixels, quality) {
      const request: WebpRequest = { pixels, quality };
      try {
        return await session.request(request, [pixels.data.buffer], (reply) => copyIntoBlob(reply, MEDIA_TYPES.webp));
      } catch (error) {
        throw error instanceof WorkerRequestError ? new ImageError(FAILURE_CODES[error.failure]) : error;
      }
    },
    close: () => session.close(),
  };
}

// Encodes pixels to WebP in a worker of its own, terminated once the call has settled. `startWorker` exists for
// tests that need a worker which fails in a chosen way.
export async function encodeWebpInWorker(
  pixels: PixelRecord,
  quality: number,
  startWorker: () => Worker = startWebpWorker,
): Promise<Blob> {
  const session = openWebpWorkerSession(startWorker);
  try {
    return await session.encode(pixels, quality);
  } finally {
    session.close();
  }
}
