import { ImageError } from '../image-error';
import { MEDIA_TYPES } from '../formats';
import type { PixelRecord, WebpRequest } from './webp-messages';

// A worker that the platform refuses to construct (a security policy that forbids it, for one) could not be
// started, just like one whose script fails to load.
function startOrFail(startWorker: () => Worker): Worker {
  try {
    return startWorker();
  } catch {
    throw new ImageError('webpStart');
  }
}

export function startWebpWorker(): Worker {
  return new Worker(new URL('./webp.worker.ts', import.meta.url), { type: 'module' });
}

// Encodes pixels to WebP in a fresh worker. The pixel buffer is transferred, so `pixels.data` is unusable
// afterwards. `startWorker` exists for tests that need a worker which fails in a chosen way.
export async function encodeWebpInWorker(
  pixels: PixelRecord,
  quality: number,
  startWorker: () => Worker = startWebpWorker,
): Promise<Blob> {
  const worker = startOrFail(startWorker);
  try {
    // No time limit: a worker that never answers keeps the caller waiting, as a slow encode would.
    const bytes = await new Promise<BlobPart>((resolve, reject) => {
      worker.addEventListener('message', (event: MessageEvent<unknown>) => {
        const reply = event.data;
        if (reply === null) reject(new ImageError('webpEncode'));
        else if (reply instanceof ArrayBuffer || ArrayBuffer.isView(reply)) resolve(reply as BlobPart);
        else reject(new ImageError('webpResponse'));
      });
      worker.addEventListener('error', () => reject(new ImageError('webpStart')));
      worker.addEventListener('messageerror', () => reject(new ImageError('webpResponse')));
      const request: WebpRequest = { pixels, quality };
      worker.postMessage(request, [pixels.data.buffer]);
    });
    return new Blob([bytes], { type: MEDIA_TYPES.webp });
  } finally {
    worker.terminate();
  }
}
