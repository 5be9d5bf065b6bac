// Runs inside Chromium: drives encodeWebpInWorker directly, with real pixels or with workers that fail.
import { ImageError } from '../../pipeline/image-error';
import { preferredWebpBuild } from '../../pipeline/webp/encoder-module';
import { encodeWebpInWorker, startWebpWorker } from '../../pipeline/webp/encode-in-worker';
import { toBase64 } from '../base64';

export type WorkerKind = 'real' | 'missingScript' | 'answersNull' | 'refusedByPlatform';

export type WorkerOutcome =
  | { ok: true; type: string; bytes: string; pixelBufferTransferred: boolean; terminated: number }
  | { ok: false; error: string; pixelBufferTransferred: boolean; terminated: number };

const WORKERS: Record<WorkerKind, () => Worker> = {
  real: startWebpWorker,
  missingScript: () => new Worker('/e2e/browser/no-such-script.worker.js', { type: 'module' }),
  answersNull: () => new Worker(new URL('./null-reply.worker.ts', import.meta.url), { type: 'module' }),
  // What WebKit does when the page's policy forbids the worker: the constructor throws.
  refusedByPlatform: () => {
    throw new DOMException('The worker is not allowed', 'SecurityError');
  },
};

// `url` serves width × height × 4 bytes of RGBA.
export async function encodeInWorker(url: string, width: number, height: number, quality: number, kind: WorkerKind): Promise<WorkerOutcome> {
  const data = new Uint8ClampedArray(await (await fetch(url)).arrayBuffer());
  let terminated = 0;
  const startWorker = () => {
    const worker = WORKERS[kind]();
    const terminate = worker.terminate.bind(worker);
    worker.terminate = () => {
      terminated += 1;
      terminate();
    };
    return worker;
  };
  try {
    const blob = await encodeWebpInWorker({ width, height, data }, quality, startWorker);
    const bytes = toBase64(new Uint8Array(await blob.arrayBuffer()));
    return { ok: true, type: blob.type, bytes, pixelBufferTransferred: data.byteLength === 0, terminated };
  } catch (error) {
    const code = error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`;
    return { ok: false, error: code, pixelBufferTransferred: data.byteLength === 0, terminated };
  }
}

export function chosenBuild(): string {
  return preferredWebpBuild();
}
