import { isPixelToolsRequest } from './worker-kinds';

// Runs in the page: wraps the platform facilities that the pipeline calls, so a benchmark can tell where the time
// of a batch went. Stages that overlap (a canvas encode beside a worker's encode) are each counted in full.
// `worker` is the WebP worker's, `pixelTools` the reductions and PNG optimising of the pixel tools worker.
export const STAGES = ['decode', 'draw', 'canvasEncode', 'readBack', 'worker', 'pixelTools'] as const;
export type Stage = (typeof STAGES)[number];
export type StageTimes = Record<Stage, number>;

export interface StageWatch {
  // Restores the platform's own functions and returns the milliseconds summed per stage.
  finish(): StageTimes;
}

export function watchStages(): StageWatch {
  const times: StageTimes = { decode: 0, draw: 0, canvasEncode: 0, readBack: 0, worker: 0, pixelTools: 0 };
  const restore: (() => void)[] = [];
  const replace = <T extends object, K extends keyof T>(owner: T, key: K, wrap: (original: T[K]) => T[K]) => {
    const original = owner[key];
    owner[key] = wrap(original);
    restore.push(() => (owner[key] = original));
  };
  const timedAsync = <A extends unknown[], R>(stage: Stage, run: (...args: A) => Promise<R>) =>
    async function (this: unknown, ...args: A): Promise<R> {
      const start = performance.now();
      try {
        return await run.apply(this, args);
      } finally {
        times[stage] += performance.now() - start;
      }
    };
  const timedSync = <A extends unknown[], R>(stage: Stage, run: (...args: A) => R) =>
    function (this: unknown, ...args: A): R {
      const start = performance.now();
      try {
        return run.apply(this, args);
      } finally {
        times[stage] += performance.now() - start;
      }
    };

  replace(HTMLImageElement.prototype, 'decode', (original) => timedAsync('decode', original));
  replace(window, 'createImageBitmap', (original) => timedAsync('decode', original) as typeof original);
  const context = CanvasRenderingContext2D.prototype;
  replace(context, 'drawImage', (original) => timedSync('draw', original) as typeof original);
  replace(context, 'putImageData', (original) => timedSync('draw', original) as typeof original);
  replace(context, 'getImageData', (original) => timedSync('readBack', original) as typeof original);
  replace(
    HTMLCanvasElement.prototype,
    'toBlob',
    (original) =>
      function (this: HTMLCanvasElement, callback: BlobCallback, type?: string, quality?: number) {
        const start = performance.now();
        original.call(
          this,
          (blob) => {
            times.canvasEncode += performance.now() - start;
            callback(blob);
          },
          type,
          quality,
        );
      },
  );
  // From the request to the worker's reply: the transfer there and back and the work itself. Requests to the pixel
  // tools name their job.
  replace(
    Worker.prototype,
    'postMessage',
    (original) =>
      function (this: Worker, ...args: Parameters<Worker['postMessage']>) {
        const start = performance.now();
        const stage: Stage = isPixelToolsRequest(args[0]) ? 'pixelTools' : 'worker';
        this.addEventListener('message', () => (times[stage] += performance.now() - start), { once: true });
        (original as (...a: typeof args) => void).apply(this, args);
      } as typeof original,
  );

  return {
    finish() {
      for (const undo of restore.reverse()) undo();
      return times;
    },
  };
}
