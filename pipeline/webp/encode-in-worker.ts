import { releaseBuffer } from '../buffer-release';
import { ImageError } from '../image-error';
import { MEDIA_TYPES } from '../formats';
import { preferredWebpBuild } from './encoder-module';
import { compileWebpModule } from './load-encoder';
import type { CompiledEncoder, PixelRecord, WebpRequest } from './webp-messages';

// A worker that the platform refuses to construct (a security policy that forbids it, for one) could not be
// started, just like one whose script fails to load.
function startOrFail(startWorker: () => Worker): Worker {
  try {
    return startWorker();
  } catch {
    throw new ImageError('webpStart');
  }
}

// The page compiles the encoder module once and every worker it starts instantiates that module, rather than each
// worker fetching and compiling a module of its own. Instances of one module share its compiled code: in WebKitGTK,
// where the shell keeps JavaScriptCore's compilation on the thread that runs the code, a worker's first encode
// otherwise waited for the module to compile and tier up anew (about a second of each run).
let pageEncoder: CompiledEncoder | undefined;
let compiling: Promise<CompiledEncoder | undefined> | undefined;

function compileOnce(): Promise<CompiledEncoder | undefined> {
  compiling ??= compileForPage();
  return compiling;
}

async function compileForPage(): Promise<CompiledEncoder | undefined> {
  const build = preferredWebpBuild();
  try {
    pageEncoder = { build, module: await compileWebpModule(build) };
    return pageEncoder;
  } catch {
    // The worker then loads the module itself, and fails as a worker that cannot load it; the next worker that
    // starts asks the page to compile again.
    return undefined;
  } finally {
    compiling = undefined;
  }
}

export function startWebpWorker(): Worker {
  return new Worker(new URL('./webp.worker.ts', import.meta.url), { type: 'module' });
}

// Sends one request and settles on the worker's first outcome. The pixel buffer is transferred, so `pixels.data`
// is unusable afterwards. No time limit: a worker that never answers keeps the caller waiting, as a slow encode
// would.
function requestEncode(worker: Worker, pixels: PixelRecord, quality: number, encoder?: CompiledEncoder): Promise<Blob> {
  return new Promise<Blob>((resolve, reject) => {
    const settle = (outcome: () => void) => {
      worker.removeEventListener('message', onMessage);
      worker.removeEventListener('error', onError);
      worker.removeEventListener('messageerror', onMessageError);
      outcome();
    };
    const onMessage = (event: MessageEvent<unknown>) =>
      settle(() => {
        const reply = event.data;
        if (reply === null) reject(new ImageError('webpEncode'));
        else if (reply instanceof ArrayBuffer || ArrayBuffer.isView(reply)) resolve(copyIntoBlob(reply));
        else reject(new ImageError('webpResponse'));
      });
    const onError = () => settle(() => reject(new ImageError('webpStart')));
    const onMessageError = () => settle(() => reject(new ImageError('webpResponse')));
    worker.addEventListener('message', onMessage);
    worker.addEventListener('error', onError);
    worker.addEventListener('messageerror', onMessageError);
    const request: WebpRequest = encoder ? { pixels, quality, encoder } : { pixels, quality };
    worker.postMessage(request, [pixels.data.buffer]);
  });
}

// The blob keeps a copy of the reply's bytes, so the transferred buffer is released at once.
function copyIntoBlob(reply: ArrayBuffer | ArrayBufferView): Blob {
  const blob = new Blob([reply as BlobPart], { type: MEDIA_TYPES.webp });
  releaseBuffer(reply instanceof ArrayBuffer ? reply : reply.buffer);
  return blob;
}

// Encodes for a series of conversions in one worker. In WebKitGTK a freshly instantiated encoder module now and
// then faulted in its first encode (out-of-bounds traps, other bytes) while JavaScriptCore compiled its code
// concurrently; the shell turns that off, and the worker and its module instance live for the whole series. One
// encode runs at a time; a worker that failed once is not trusted again and the next encode starts a fresh one.
// `close` terminates the worker at once: call it when no encode is under way.
export interface WebpWorkerSession {
  encode(pixels: PixelRecord, quality: number): Promise<Blob>;
  close(): void;
}

export function openWebpWorkerSession(startWorker: () => Worker = startWebpWorker): WebpWorkerSession {
  let worker: Worker | undefined;
  let closed = false;
  // Settles when the encode under way has settled; none while the worker is idle.
  let previous: Promise<unknown> | undefined;

  const terminate = () => {
    worker?.terminate();
    worker = undefined;
  };

  const encodeNow = async (pixels: PixelRecord, quality: number): Promise<Blob> => {
    if (closed) throw new Error('the WebP worker session is closed');
    const fresh = worker === undefined;
    const running = (worker ??= startOrFail(startWorker));
    try {
      // Only a fresh worker needs the module; one that has encoded keeps its instance. Once the page has the module,
      // the request leaves at once.
      const encoder = fresh ? (pageEncoder ?? (await compileOnce())) : undefined;
      return await requestEncode(running, pixels, quality, encoder);
    } catch (error) {
      terminate();
      throw error;
    }
  };

  return {
    encode(pixels, quality) {
      // An idle worker that has encoded before gets the request at once, before this returns: a caller can then start
      // other work beside it.
      const result = previous ? previous.then(() => encodeNow(pixels, quality)) : encodeNow(pixels, quality);
      const settled = result.catch(() => undefined);
      previous = settled;
      void settled.then(() => {
        if (previous === settled) previous = undefined;
      });
      return result;
    },
    close() {
      closed = true;
      terminate();
    },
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
