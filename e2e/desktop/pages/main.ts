// Test-only front end for the desktop shell: runs the real conversion inside WebKitGTK, behind the shell's app
// scheme and policy, and reports what the canvas encoder produced and what the WebP worker answered, which the
// studio does not show. It also offers the WebP stress (stress.ts) and the studio's controller timed by the batch
// benchmarks.
import { pageHost } from '../../../shell-bridge/host';
import { convertImage, type OutputSettings } from '../../../pipeline/convert';
import { ImageError } from '../../../pipeline/image-error';
import * as studioBatch from '../../../testkit/in-page/studio-batch';
import * as outputQuality from '../../../testkit/in-page/output-quality';
import * as readBackWays from '../../../testkit/in-page/read-back-ways';
import * as webpWorkerTiming from '../../../testkit/in-page/webp-worker-timing';
import { fromBase64, toBase64 } from '../../../testkit/in-page/base64';
import { isWebpWorker } from '../../../testkit/in-page/worker-kinds';
import './stress';

export interface ConversionRequest {
  // The source file's bytes, Base64-encoded so they fit into a WebDriver script argument.
  bytes: string;
  name: string;
  type: string;
  width: number;
  height: number;
  settings: OutputSettings;
}

export interface Observed {
  // What each canvas encoding asked for, the type of what the canvas really produced, and its bytes in Base64.
  canvas: { requested: string; produced: string | null; bytes: string | null }[];
  // Of the WebP workers.
  workersStarted: number;
  workersTerminated: number;
  // Each reply a WebP worker sent: its bytes in Base64, or null.
  workerReplies: (string | null)[];
  workerErrors: string[];
  // The pixel tools workers (reductions, PNG optimising): how many started and how many were terminated.
  pixelWorkers: { started: number; terminated: number };
}

export type ConversionOutcome =
  | { ok: true; width: number; height: number; type: string; name: string; bytes: string; observed: Observed }
  | { ok: false; error: string; observed: Observed };

async function convertInShell(request: ConversionRequest): Promise<ConversionOutcome> {
  const file = new File([fromBase64(request.bytes)], request.name, { type: request.type });
  const observation = observe();
  try {
    const result = await convertImage(
      { file, width: request.width, height: request.height },
      request.settings,
      pageHost(),
    );
    const bytes = toBase64(new Uint8Array(await result.blob.arrayBuffer()));
    return {
      ok: true,
      width: result.width,
      height: result.height,
      type: result.blob.type,
      name: result.name,
      bytes,
      observed: await observation.finish(),
    };
  } catch (error) {
    const reason = error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`;
    return { ok: false, error: reason, observed: await observation.finish() };
  }
}

// Wraps the canvas encoder and the worker constructor for the length of one conversion.
function observe(): { finish(): Promise<Observed> } {
  const observed: Observed = {
    canvas: [],
    workersStarted: 0,
    workersTerminated: 0,
    workerReplies: [],
    workerErrors: [],
    pixelWorkers: { started: 0, terminated: 0 },
  };
  const canvasBlobs: (Blob | null)[] = [];
  const originalToBlob = HTMLCanvasElement.prototype.toBlob;
  const OriginalWorker = window.Worker;
  HTMLCanvasElement.prototype.toBlob = function (
    this: HTMLCanvasElement,
    callback: BlobCallback,
    type?: string,
    quality?: number,
  ) {
    const entry: Observed['canvas'][number] = { requested: type ?? '', produced: null, bytes: null };
    observed.canvas.push(entry);
    const index = canvasBlobs.push(null) - 1;
    originalToBlob.call(
      this,
      (blob) => {
        entry.produced = blob?.type ?? null;
        canvasBlobs[index] = blob;
        callback(blob);
      },
      type,
      quality,
    );
  };
  window.Worker = class extends OriginalWorker {
    // The WebP workers are watched; the pixel tools workers are only counted.
    private readonly webp: boolean;
    constructor(url: string | URL, options?: WorkerOptions) {
      super(url, options);
      this.webp = isWebpWorker(url);
      if (!this.webp) {
        observed.pixelWorkers.started += 1;
        return;
      }
      observed.workersStarted += 1;
      // Added before the pipeline's own listeners, so they see the reply while it is still the page's.
      this.addEventListener('message', (event: MessageEvent<unknown>) => {
        const reply = event.data;
        if (reply instanceof ArrayBuffer) observed.workerReplies.push(toBase64(new Uint8Array(reply)));
        else if (ArrayBuffer.isView(reply))
          observed.workerReplies.push(toBase64(new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength)));
        else observed.workerReplies.push(null);
      });
      this.addEventListener('error', (event: ErrorEvent) => observed.workerErrors.push(event.message || 'error event'));
    }
    override terminate(): void {
      if (this.webp) observed.workersTerminated += 1;
      else observed.pixelWorkers.terminated += 1;
      super.terminate();
    }
  };
  return {
    async finish() {
      HTMLCanvasElement.prototype.toBlob = originalToBlob;
      window.Worker = OriginalWorker;
      for (const [index, blob] of canvasBlobs.entries()) {
        const entry = observed.canvas[index];
        if (blob && entry) entry.bytes = toBase64(new Uint8Array(await blob.arrayBuffer()));
      }
      return observed;
    },
  };
}

// The benchmarks drive the studio's controller, time the WebP worker and the read-back, and judge the output
// through `benchPage`.
Object.assign(window, {
  convertInShell,
  benchPage: { ...studioBatch, ...webpWorkerTiming, ...readBackWays, ...outputQuality },
});
