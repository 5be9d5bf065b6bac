// Runs inside Chromium: drives encodeWebpInWorker directly, with real pixels or with workers that fail.
import { ImageError } from '../../pipeline/image-error';
import { preferredBuild } from '../../pipeline/wasm/module-build';
import { encodeWebpInWorker, startWebpWorker } from '../../pipeline/webp/encode-in-worker';
import { toBase64 } from '../../testkit/in-page/base64';

export type WorkerKind = 'real' | 'missingScript' | 'answersNull' | 'messageError' | 'refusedByPlatform';

// `replyReleased`: the buffer of the worker's reply was released once its bytes were in the result.
export type WorkerOutcome =
  | {
      ok: true;
      type: string;
      bytes: string;
      pixelBufferTransferred: boolean;
      terminated: number;
      replyReleased: boolean;
    }
  | { ok: false; error: string; pixelBufferTransferred: boolean; terminated: number };

const WORKERS: Record<WorkerKind, () => Worker> = {
  real: startWebpWorker,
  missingScript: () => new Worker('/e2e/browser/no-such-script.worker.js', { type: 'module' }),
  answersNull: () => new Worker(new URL('./null-reply.worker.ts', import.meta.url), { type: 'module' }),
  // A reply that the page cannot deserialise reaches it as a messageerror event; no reply of the real worker can
  // be made to fail that way, so the event is dispatched right after the request.
  messageError: () => {
    const worker = startWebpWorker();
    const post = worker.postMessage.bind(worker);
    worker.postMessage = (message: unknown, options?: Transferable[] | StructuredSerializeOptions) => {
      post(message, options as StructuredSerializeOptions);
      worker.dispatchEvent(new MessageEvent('messageerror'));
    };
    return worker;
  },
  // What WebKit does when the page's policy forbids the worker: the constructor throws.
  refusedByPlatform: () => {
    throw new DOMException('The worker is not allowed', 'SecurityError');
  },
};

// `url` serves width × height × 4 bytes of RGBA.
export async function encodeInWorker(
  url: string,
  width: number,
  height: number,
  quality: number,
  kind: WorkerKind,
): Promise<WorkerOutcome> {
  const data = new Uint8ClampedArray(await (await fetch(url)).arrayBuffer());
  let terminated = 0;
  const replies: unknown[] = [];
  const startWorker = () => {
    const worker = WORKERS[kind]();
    // Added before the pipeline's own listener.
    worker.addEventListener('message', (event: MessageEvent<unknown>) => replies.push(event.data));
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
    const replyReleased = replies.every((reply) => reply instanceof Uint8Array && reply.buffer.byteLength === 0);
    return {
      ok: true,
      type: blob.type,
      bytes,
      pixelBufferTransferred: data.byteLength === 0,
      terminated,
      replyReleased,
    };
  } catch (error) {
    const code = error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`;
    return { ok: false, error: code, pixelBufferTransferred: data.byteLength === 0, terminated };
  }
}

export function chosenBuild(): string {
  return preferredBuild();
}

// Sends one request to the real worker wrapped in a probe (reply-probe.worker.ts) and reports whether the reply
// was bytes, whether its buffer was detached in the worker, that is transferred rather than copied, and whether the
// worker had released the request's pixels by then.
export async function replyTransfer(
  url: string,
  width: number,
  height: number,
): Promise<{ replyIsBytes: boolean; replyDetached: unknown; pixelsReleased: unknown }> {
  const data = new Uint8ClampedArray(await (await fetch(url)).arrayBuffer());
  const worker = new Worker(new URL('./reply-probe.worker.ts', import.meta.url), { type: 'module' });
  try {
    const [reply, probe] = await new Promise<unknown[]>((resolve) => {
      const messages: unknown[] = [];
      worker.addEventListener('message', (event: MessageEvent<unknown>) => {
        messages.push(event.data);
        if (messages.length === 2) resolve(messages);
      });
      worker.postMessage({ pixels: { width, height, data }, quality: 82 }, [data.buffer]);
    });
    const { replyDetached, pixelsReleased } = probe as { replyDetached: unknown; pixelsReleased: unknown };
    return { replyIsBytes: reply instanceof Uint8Array && reply.byteLength > 0, replyDetached, pixelsReleased };
  } finally {
    worker.terminate();
  }
}
