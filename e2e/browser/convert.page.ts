// Runs inside Chromium: converts files with the real pipeline and reports the result, what reached the canvas
// encoder and the WebP worker, and whether every resource was released.
import { pageHost } from '../../shell-bridge/host';
import { convertImage, startConversionRun, type OutputSettings } from '../../pipeline/convert';
import { ImageError } from '../../pipeline/image-error';
import { toBase64 } from '../../testkit/in-page/base64';
import { isWebpWorker } from '../../testkit/in-page/worker-kinds';

// 'alwaysPng' stands for a web view whose canvas can encode nothing but PNG, as WebKitGTK's; 'alwaysPngFailingWorker'
// adds a WebP worker that answers every request with null.
export type CanvasEncoder = 'real' | 'alwaysPng' | 'alwaysPngFailingWorker';

const NULL_REPLY_WORKER = new URL('./null-reply.worker.ts', import.meta.url);

// What the canvas makes of each request in turn, where a test chooses: PNG, nothing at all, or what was asked.
export type CanvasAnswer = 'png' | 'nothing' | 'asked';

export interface Observed {
  canvasRequests: { type: string; quality: number | null }[];
  // Of the WebP workers.
  workerQualities: number[];
  workersStarted: number;
  workersTerminated: number;
  // The pixel tools workers (reductions, PNG optimising) that were started, and whether each was terminated.
  pixelWorkers: { started: number; allTerminated: boolean };
  // Whether the canvas and the decoded image were still held when the worker's reply arrived.
  heldAtReply: { canvas: boolean; image: boolean }[];
  // The decoded image (an image element's object URL, or a bitmap) was made and let go.
  decodedImageReleased: boolean;
  imageSourcesRemoved: boolean;
  canvasesShrunk: boolean;
  // The file's bytes were read and released again before the decoder was asked for the image.
  fileBytesReleased: boolean;
  // In order: when the canvas and the worker were asked, and when each answered.
  events: ('canvas asked' | 'canvas answered' | 'worker asked' | 'worker answered')[];
}

// `canvasPngs`: each PNG the canvas made, in Base64, before anything else was done with it.
export type ConvertOutcome =
  | {
      ok: true;
      width: number;
      height: number;
      type: string;
      name: string;
      bytes: string;
      decoded: Decoded;
      canvasPngs: string[];
      observed: Observed;
    }
  | { ok: false; error: string; observed: Observed };

// 'answersNull' stands for a pixel tools worker that fails every request.
export type PixelTools = 'real' | 'answersNull';

// 'aliasing' stands for a canvas that scales without a low-pass filter, as WebKitGTK's does: here the nearest pixel.
export type CanvasScaling = 'real' | 'aliasing';

export interface ConvertRequest {
  url: string;
  name: string;
  type: string;
  width: number;
  height: number;
  settings: OutputSettings;
  canvas: CanvasEncoder;
  // Points of the decoded result whose RGBA values the test wants to see.
  samplePoints: [number, number][];
  pixelTools?: PixelTools;
  scaling?: CanvasScaling;
}

export async function convert(request: ConvertRequest): Promise<ConvertOutcome> {
  const file = new File([await (await fetch(request.url)).arrayBuffer()], request.name, { type: request.type });
  const observation = observe(request.canvas, [], request.pixelTools, request.scaling);
  try {
    const result = await convertImage(
      { file, width: request.width, height: request.height },
      request.settings,
      pageHost(),
    );
    const observed = observation.finish();
    return {
      ok: true,
      width: result.width,
      height: result.height,
      type: result.blob.type,
      name: result.name,
      bytes: toBase64(new Uint8Array(await result.blob.arrayBuffer())),
      decoded: await decodeResult(result.blob, request.samplePoints),
      canvasPngs: await Promise.all(
        observation.canvasPngs.map(async (png) => toBase64(new Uint8Array(await png.arrayBuffer()))),
      ),
      observed,
    };
  } catch (error) {
    const observed = observation.finish();
    return {
      ok: false,
      error: error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`,
      observed,
    };
  }
}

export interface RunOutcome {
  // The media type of each result, or its failure.
  outcomes: string[];
  // Each result's bytes in Base64, or null for a failure.
  bytes: (string | null)[];
  // Workers terminated when each conversion but the last had settled.
  terminatedWhileRunning: number[];
  observed: Observed;
}

// Converts the requests one after another in one conversion run, as the studio's convert workflow does, and
// calls `finish` while the last conversion is still under way. `answers`, when given, replaces the canvas's
// answer to each request in turn.
export async function convertRun(
  requests: ConvertRequest[],
  canvas: CanvasEncoder,
  answers?: CanvasAnswer[],
): Promise<RunOutcome> {
  const files = await Promise.all(
    requests.map(async ({ url, name, type }) => new File([await (await fetch(url)).arrayBuffer()], name, { type })),
  );
  const observation = observe(canvas, answers);
  const run = startConversionRun(pageHost());
  const outcomes: string[] = [];
  const bytes: (string | null)[] = [];
  const terminatedWhileRunning: number[] = [];
  try {
    for (const [index, request] of requests.entries()) {
      const file = files[index] as File;
      const conversion = run.convert({ file, width: request.width, height: request.height }, request.settings);
      const last = index === requests.length - 1;
      if (last) run.finish();
      const settled = await conversion.then(
        (result) => ({ result }),
        (error: unknown) => ({ error }),
      );
      if ('error' in settled) {
        const { error } = settled;
        outcomes.push(error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`);
        bytes.push(null);
      } else {
        outcomes.push(settled.result.blob.type);
        bytes.push(toBase64(new Uint8Array(await settled.result.blob.arrayBuffer())));
      }
      if (!last) terminatedWhileRunning.push(observation.workersTerminated());
    }
  } finally {
    run.finish();
  }
  return { outcomes, bytes, terminatedWhileRunning, observed: observation.finish() };
}

// Wraps the facilities the conversion uses for the length of one call, and puts them back afterwards.
function observe(
  canvas: CanvasEncoder,
  answers: CanvasAnswer[] = [],
  pixelTools: PixelTools = 'real',
  scaling: CanvasScaling = 'real',
): { finish(): Observed; workersTerminated(): number; canvasPngs: Blob[] } {
  const objectUrls: string[] = [];
  const revoked = new Set<string>();
  const bitmaps: ImageBitmap[] = [];
  const images: HTMLImageElement[] = [];
  const canvases: HTMLCanvasElement[] = [];
  const canvasRequests: Observed['canvasRequests'] = [];
  const workerQualities: number[] = [];
  let workersStarted = 0;
  let workersTerminated = 0;
  let pixelWorkersStarted = 0;
  let pixelWorkersTerminated = 0;
  const heldAtReply: Observed['heldAtReply'] = [];
  const events: Observed['events'] = [];
  const fileBuffers: ArrayBuffer[] = [];
  let bytesHeldAtDecode = false;
  const canvasPngs: Blob[] = [];

  const originals = {
    createObjectURL: URL.createObjectURL,
    revokeObjectURL: URL.revokeObjectURL,
    createElement: document.createElement,
    createImageBitmap: window.createImageBitmap,
    toBlob: HTMLCanvasElement.prototype.toBlob,
    Worker: window.Worker,
    arrayBuffer: Blob.prototype.arrayBuffer,
    decode: HTMLImageElement.prototype.decode,
    drawImage: CanvasRenderingContext2D.prototype.drawImage,
  };
  if (scaling === 'aliasing') {
    CanvasRenderingContext2D.prototype.drawImage = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
      this.imageSmoothingEnabled = false;
      (originals.drawImage as (...a: unknown[]) => void).apply(this, args);
    } as typeof originals.drawImage;
  }
  const noteDecode = () => (bytesHeldAtDecode ||= fileBuffers.some((buffer) => !buffer.detached));
  // Files only: a run's test reads each result blob while the run goes on.
  Blob.prototype.arrayBuffer = async function (this: Blob) {
    const buffer = await originals.arrayBuffer.call(this);
    if (this instanceof File) fileBuffers.push(buffer);
    return buffer;
  };
  HTMLImageElement.prototype.decode = function (this: HTMLImageElement) {
    noteDecode();
    return originals.decode.call(this);
  };
  URL.createObjectURL = (object: Blob | MediaSource) => {
    const url = originals.createObjectURL.call(URL, object);
    objectUrls.push(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => {
    revoked.add(url);
    originals.revokeObjectURL.call(URL, url);
  };
  window.createImageBitmap = (async (...args: Parameters<typeof createImageBitmap>) => {
    noteDecode();
    const bitmap = await originals.createImageBitmap.apply(window, args);
    bitmaps.push(bitmap);
    return bitmap;
  }) as typeof createImageBitmap;
  document.createElement = ((tagName: string, options?: ElementCreationOptions) => {
    const element = originals.createElement.call(document, tagName, options);
    if (element instanceof HTMLImageElement) images.push(element);
    if (element instanceof HTMLCanvasElement) canvases.push(element);
    return element;
  }) as typeof document.createElement;
  HTMLCanvasElement.prototype.toBlob = function (
    this: HTMLCanvasElement,
    callback: BlobCallback,
    type?: string,
    quality?: number,
  ) {
    canvasRequests.push({ type: type ?? '', quality: quality ?? null });
    events.push('canvas asked');
    const answer = answers.shift() ?? (canvas === 'real' ? 'asked' : 'png');
    const answered: BlobCallback = (blob) => {
      events.push('canvas answered');
      if (blob?.type === 'image/png') canvasPngs.push(blob);
      callback(answer === 'nothing' ? null : blob);
    };
    originals.toBlob.call(this, answered, answer === 'asked' ? type : 'image/png', quality);
  };
  window.Worker = class extends originals.Worker {
    // The WebP workers are watched; the pixel tools workers are only counted.
    private readonly webp: boolean;
    constructor(url: string | URL, options?: WorkerOptions) {
      const webp = isWebpWorker(url);
      const failing = webp ? canvas === 'alwaysPngFailingWorker' : pixelTools === 'answersNull';
      super(failing ? NULL_REPLY_WORKER : url, options);
      this.webp = webp;
      if (!webp) {
        pixelWorkersStarted += 1;
        return;
      }
      workersStarted += 1;
      // Added before the pipeline's own listener, so it runs first.
      this.addEventListener('message', () => {
        events.push('worker answered');
        heldAtReply.push({
          canvas: canvases.some((element) => element.width > 0),
          // A closed bitmap reports a size of 0 × 0.
          image: images.some((image) => image.hasAttribute('src')) || bitmaps.some((bitmap) => bitmap.width > 0),
        });
      });
    }
    override postMessage(message: unknown, transfer?: Transferable[] | StructuredSerializeOptions): void {
      if (this.webp) {
        const quality = (message as { quality?: unknown } | null)?.quality;
        if (typeof quality === 'number') workerQualities.push(quality);
        events.push('worker asked');
      }
      super.postMessage(message, transfer as Transferable[]);
    }
    override terminate(): void {
      if (this.webp) workersTerminated += 1;
      else pixelWorkersTerminated += 1;
      super.terminate();
    }
  };

  return {
    canvasPngs,
    workersTerminated: () => workersTerminated,
    finish() {
      URL.createObjectURL = originals.createObjectURL;
      URL.revokeObjectURL = originals.revokeObjectURL;
      document.createElement = originals.createElement;
      window.createImageBitmap = originals.createImageBitmap;
      HTMLCanvasElement.prototype.toBlob = originals.toBlob;
      window.Worker = originals.Worker;
      Blob.prototype.arrayBuffer = originals.arrayBuffer;
      HTMLImageElement.prototype.decode = originals.decode;
      CanvasRenderingContext2D.prototype.drawImage = originals.drawImage;
      return {
        canvasRequests,
        workerQualities,
        workersStarted,
        workersTerminated,
        pixelWorkers: { started: pixelWorkersStarted, allTerminated: pixelWorkersTerminated === pixelWorkersStarted },
        heldAtReply,
        events,
        decodedImageReleased:
          objectUrls.length + bitmaps.length > 0 &&
          objectUrls.every((url) => revoked.has(url)) &&
          bitmaps.every((bitmap) => bitmap.width === 0),
        imageSourcesRemoved: images.every((image) => !image.hasAttribute('src')),
        canvasesShrunk: canvases.every((element) => element.width === 0 && element.height === 0),
        fileBytesReleased:
          fileBuffers.length > 0 && fileBuffers.every((buffer) => buffer.detached) && !bytesHeldAtDecode,
      };
    },
  };
}

// The result as Chromium's decoder sees it: its size and the RGBA values at the given points.
export interface Decoded {
  width: number;
  height: number;
  samples: number[][];
}

async function decodeResult(blob: Blob, points: [number, number][]): Promise<Decoded> {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no context for reading the result');
    context.drawImage(bitmap, 0, 0);
    const samples = points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data));
    return { width: bitmap.width, height: bitmap.height, samples };
  } finally {
    bitmap.close();
  }
}
