import { releaseBuffer } from '../buffer-release';
import type { PageModule } from './emscripten-module';
import type { CompiledBuild } from './module-build';

// How a request to a module's worker can fail: the worker answered null (its module or its work failed), it could
// not be started (or failed outside its message handling), or its answer could not be read.
export type WorkerFailure = 'answeredNull' | 'notStarted' | 'unreadable';

export class WorkerRequestError extends Error {
  constructor(readonly failure: WorkerFailure) {
    super(`the worker's request failed: ${failure}`);
  }
}

// What every request to a module's worker carries besides its own fields: the page's compiled module, for a worker
// that has none yet.
export interface ModuleRequest {
  compiled?: CompiledBuild;
}

// A series of requests to one worker running one of our modules: one request at a time, each answered by one reply of
// bytes, which `keep` makes into what the caller wants (`copyIntoBlob`, for one). The worker instantiates the module
// with its first request and keeps it. A worker that failed once is not trusted again and the next request starts a
// fresh one. `close` terminates the worker at once: call it when no request is under way.
export interface WorkerSession {
  request<T>(
    message: ModuleRequest,
    transfer: Transferable[],
    keep: (reply: ArrayBuffer | ArrayBufferView) => T,
  ): Promise<T>;
  close(): void;
}

// A worker that the platform refuses to construct (a security policy that forbids it, for one) could not be
// started, just like one whose script fails to load.
function startOrFail(startWorker: () => Worker): Worker {
  try {
    return startWorker();
  } catch {
    throw new WorkerRequestError('notStarted');
  }
}

// Sends one request and settles on the worker's first outcome. No time limit: a worker that never answers keeps the
// caller waiting, as slow work would.
function requestOnce<T>(
  worker: Worker,
  message: ModuleRequest,
  transfer: Transferable[],
  keep: (reply: ArrayBuffer | ArrayBufferView) => T,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const settle = (outcome: () => void) => {
      worker.removeEventListener('message', onMessage);
      worker.removeEventListener('error', onError);
      worker.removeEventListener('messageerror', onMessageError);
      outcome();
    };
    const onMessage = (event: MessageEvent<unknown>) =>
      settle(() => {
        const reply = event.data;
        if (reply === null) reject(new WorkerRequestError('answeredNull'));
        else if (!(reply instanceof ArrayBuffer || ArrayBuffer.isView(reply)))
          reject(new WorkerRequestError('unreadable'));
        else {
          try {
            resolve(keep(reply));
          } catch {
            reject(new WorkerRequestError('unreadable'));
          }
        }
      });
    const onError = () => settle(() => reject(new WorkerRequestError('notStarted')));
    const onMessageError = () => settle(() => reject(new WorkerRequestError('unreadable')));
    worker.addEventListener('message', onMessage);
    worker.addEventListener('error', onError);
    worker.addEventListener('messageerror', onMessageError);
    worker.postMessage(message, transfer);
  });
}

// A blob keeps a copy of the reply's bytes, so the transferred buffer is released at once.
export function copyIntoBlob(reply: ArrayBuffer | ArrayBufferView, type: string): Blob {
  const blob = new Blob([reply as BlobPart], { type });
  releaseBuffer(reply instanceof ArrayBuffer ? reply : reply.buffer);
  return blob;
}

export function openWorkerSession(startWorker: () => Worker, pageModule: PageModule): WorkerSession {
  let worker: Worker | undefined;
  let closed = false;
  // Settles when the request under way has settled; none while the worker is idle.
  let previous: Promise<unknown> | undefined;

  const terminate = () => {
    worker?.terminate();
    worker = undefined;
  };

  const requestNow = async <T>(
    message: ModuleRequest,
    transfer: Transferable[],
    keep: (reply: ArrayBuffer | ArrayBufferView) => T,
  ): Promise<T> => {
    if (closed) throw new Error('the worker session is closed');
    const fresh = worker === undefined;
    const running = (worker ??= startOrFail(startWorker));
    try {
      // Only a fresh worker needs the module; one that has answered keeps its instance. Once the page has the
      // module, the request leaves at once.
      const compiled = fresh ? (pageModule.compiled ?? (await pageModule.compile())) : undefined;
      return await requestOnce(running, compiled ? { ...message, compiled } : message, transfer, keep);
    } catch (error) {
      terminate();
      throw error;
    }
  };

  return {
    request(message, transfer, keep) {
      // An idle worker that has answered before gets the request at once, before this returns: a caller can then
      // start other work beside it.
      const result = previous
        ? previous.then(() => requestNow(message, transfer, keep))
        : requestNow(message, transfer, keep);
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
