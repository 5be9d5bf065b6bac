import type { Host } from '../shell-bridge/host';
import { usingBytes } from './buffer-release';
import { canvasFiltersReductions } from './canvas-reduction';
import { checkImageComplete } from './completeness';
import { decodeImage } from './decode';
import { encodeCanvas } from './encode-canvas';
import { fitWithin, type Size } from './fit';
import { MEDIA_TYPES, type ImageFormat } from './formats';
import { readImageHeader } from './header';
import { ImageError } from './image-error';
import type { ImportedImage } from './imported-image';
import { outputFileName } from './output-name';
import type { PixelRecord } from './pixel-record';
import { openPixelSession, type PixelSession } from './pixels/pixel-session';
import { renderImage, type Reducer } from './render';
import { openWebpWorkerSession, type WebpWorkerSession } from './webp/encode-in-worker';

// The settings of one convert run; `maxEdge` null keeps every image at its own size.
export interface OutputSettings {
  format: ImageFormat;
  quality: number;
  maxEdge: number | null;
}

export interface ConversionResult {
  width: number;
  height: number;
  blob: Blob;
  name: string;
}

// What conversion needs of a queue item: the kept file and the size measured on import.
export type ConversionSource = Pick<ImportedImage, 'file' | 'width' | 'height'>;

// One convert run: its conversions share one WebP worker and one pixel tools worker (reductions where the run's canvas
// would alias them, PNG optimising), each started by the first conversion that needs it. `finish` terminates the
// workers once the run's last conversion has settled. Once the run's canvas has answered a WebP request with another
// type, later WebP conversions start the worker on the same pixels while the canvas tries again: the two run side by
// side, and the canvas still decides which result counts.
export interface ConversionRun {
  convert(item: ConversionSource, settings: OutputSettings): Promise<ConversionResult>;
  finish(): void;
}

// What conversion needs of the page's host.
export type ConversionHost = Pick<Host, 'decodesToBitmaps'>;

// `pixels` null leaves the scaling and the PNG to the canvas alone, as a reference for what the tools cost.
export function startConversionRun(
  host: ConversionHost,
  pixels: PixelSession | null = openPixelSession(),
): ConversionRun {
  const workers: RunWorkers = {
    host,
    webp: { session: openWebpWorkerSession(), canvasLacksWebp: false },
    pixels,
    reduce: pixels && !canvasFiltersReductions() ? pixels.reduce : undefined,
  };
  const close = () => {
    workers.webp.session.close();
    workers.pixels?.close();
  };
  let unsettled = 0;
  let finished = false;
  const settled = () => {
    unsettled -= 1;
    if (finished && unsettled === 0) close();
  };
  return {
    convert(item, settings) {
      if (finished) return Promise.reject(new Error('the conversion run has finished'));
      unsettled += 1;
      const conversion = convertWith(workers, item, settings);
      void conversion.then(settled, settled);
      return conversion;
    },
    finish() {
      finished = true;
      if (unsettled === 0) close();
    },
  };
}

// A single conversion, in a run of its own.
export async function convertImage(
  item: ConversionSource,
  settings: OutputSettings,
  host: ConversionHost,
): Promise<ConversionResult> {
  const run = startConversionRun(host);
  try {
    return await run.convert(item, settings);
  } finally {
    run.finish();
  }
}

// The run's WebP worker, and what the run has seen of its canvas.
interface WebpFallback {
  session: WebpWorkerSession;
  canvasLacksWebp: boolean;
}

interface RunWorkers {
  host: ConversionHost;
  webp: WebpFallback;
  pixels: PixelSession | null;
  reduce: Reducer | undefined;
}

// Decodes the item's file anew, draws it at the target size (a reduction the canvas would alias through the pixel
// tools' filter) and encodes it with the canvas; WebP falls back to the worker when the canvas makes another type, and
// a PNG is written again as small as its pixels allow. The WebP worker answers while the canvas and the decoded image
// are still held, and they are released (canvas first) before any failure reaches the caller.
async function convertWith(
  { host, webp, pixels, reduce }: RunWorkers,
  item: ConversionSource,
  settings: OutputSettings,
): Promise<ConversionResult> {
  const size =
    settings.maxEdge === null ? { width: item.width, height: item.height } : fitWithin(item, settings.maxEdge);
  const mediaType = MEDIA_TYPES[settings.format];
  // JPEG has no transparency: transparent pixels blend with white instead of turning black.
  const whiteMatte = settings.format === 'jpeg';
  await checkStillWhole(item.file);
  const blob = await decodeImage(
    item.file,
    (image) =>
      renderImage(
        image,
        size,
        whiteMatte,
        async (canvas, context, drawn) => {
          // The worker gets the pixels the canvas was given, or else reads them back. A failure to read the pixels back
          // becomes the worker's outcome, so it too waits for the canvas's.
          const encodeInWorker = async () => {
            const data = drawn?.data ?? readBack(context, size);
            return webp.session.encode({ width: size.width, height: size.height, data }, settings.quality);
          };
          if (settings.format === 'png' && pixels)
            writeAhead(pixels, drawn ?? (() => ({ ...size, data: readBack(context, size) })));
          if (settings.format === 'webp' && webp.canvasLacksWebp) {
            return encodeBesideCanvas(encodeInWorker(), () => encodeCanvas(canvas, mediaType, settings.quality / 100));
          }
          const encoded = await encodeCanvas(canvas, mediaType, settings.quality / 100);
          if (encoded.type === mediaType) return encoded;
          if (settings.format !== 'webp') throw new ImageError('format');
          webp.canvasLacksWebp = true;
          return encodeInWorker();
        },
        reduce,
      ),
    host.decodesToBitmaps,
  );
  // Once the canvas and the decoded image are released.
  const output = settings.format === 'png' && pixels ? await pixels.optimisePng(blob) : blob;
  return {
    width: size.width,
    height: size.height,
    blob: output,
    name: outputFileName(item.file.name, settings.format),
  };
}

// getImageData gives straight (not premultiplied) RGBA, row by row from the top.
function readBack(context: CanvasRenderingContext2D, size: Size): Uint8ClampedArray {
  return context.getImageData(0, 0, size.width, size.height).data;
}

// The pixel tools start writing a PNG's pixels while the canvas encodes them; the canvas's file still decides. A
// conversion does not wait for this, nor fail by it.
function writeAhead(pixels: PixelSession, onCanvas: PixelRecord | (() => PixelRecord)): void {
  try {
    pixels.writeAhead(typeof onCanvas === 'function' ? onCanvas() : onCanvas);
  } catch {
    // The canvas's pixels could not be read back: the PNG is written from the canvas's file alone.
  }
}

// The file is decoded anew, so it is checked anew before that: a file cut off since its import would decode into
// an empty picture. A file that can no longer be read fails as its decoding would.
async function checkStillWhole(file: Blob): Promise<void> {
  let buffer: ArrayBuffer;
  try {
    buffer = await file.arrayBuffer();
  } catch {
    throw new ImageError('decode');
  }
  usingBytes(buffer, (bytes) => checkImageComplete(bytes, readImageHeader(bytes).format));
}

// The worker's encode is already under way; the canvas's outcome still comes first. Its WebP is the result, a canvas
// that yields nothing fails with `encode` whatever the worker does, and only another type lets the worker's
// outcome, result or failure, through.
async function encodeBesideCanvas(fromWorker: Promise<Blob>, encodeWithCanvas: () => Promise<Blob>): Promise<Blob> {
  fromWorker.catch(() => {}); // looked at below, or dropped when the canvas decides
  const encoded = await encodeWithCanvas();
  if (encoded.type === MEDIA_TYPES.webp) return encoded;
  return fromWorker;
}
