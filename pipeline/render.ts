import type { DecodedImage } from './decode';
import type { Size } from './fit';
import { ImageError } from './image-error';
import type { PixelRecord, PixelRows } from './pixel-record';

// Reduces pixels to a smaller size with a proper low-pass filter (straight-alpha RGBA in and out, over white with
// `whiteMatte`), or gives undefined when it cannot. It reads the rows it needs before it returns its promise: they
// are gone once the call has returned.
export type Reducer = (
  source: PixelRows,
  to: Size,
  whiteMatte: boolean,
) => Promise<Uint8ClampedArray<ArrayBuffer> | undefined>;

// Draws an image scaled to exactly `size` onto a fresh canvas, over opaque white when `whiteMatte` is set, and hands
// the canvas to `use`. A reduction goes through `reduce` when there is one (a canvas that would alias it,
// canvas-reduction.ts); the reduced pixels are put on the canvas and handed to `use` as well, since they are what the
// canvas holds. Where the reducer cannot, the canvas scales. The canvas is shrunk to 0 × 0 afterwards, which frees its
// pixels at once instead of whenever it is collected.
export async function renderImage<T>(
  image: DecodedImage,
  size: Size,
  whiteMatte: boolean,
  use: (canvas: HTMLCanvasElement, context: CanvasRenderingContext2D, drawn?: PixelRecord) => Promise<T>,
  reduce?: Reducer,
): Promise<T> {
  const canvas = document.createElement('canvas');
  try {
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (!context) throw new ImageError('canvas');
    const reduced =
      reduce && isReduction(image, size) ? await reducedPixels(image, size, whiteMatte, reduce) : undefined;
    if (reduced) {
      context.putImageData(new ImageData(reduced, size.width, size.height), 0, 0);
      return await use(canvas, context, { ...size, data: reduced });
    }
    if (whiteMatte) {
      context.fillStyle = '#fff';
      context.fillRect(0, 0, size.width, size.height);
    }
    context.imageSmoothingQuality = 'high';
    context.drawImage(image.source, 0, 0, size.width, size.height);
    return await use(canvas, context);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

function isReduction(image: DecodedImage, size: Size): boolean {
  return (
    size.width <= image.width && size.height <= image.height && (size.width < image.width || size.height < image.height)
  );
}

// The decoded image's own pixels, drawn at its natural size on a canvas that is made to be read, go to the reducer
// in the bands it reads, so that no copy of the whole image is made beside them; the canvas is shrunk as soon as
// the reducer has read them.
async function reducedPixels(
  image: DecodedImage,
  size: Size,
  whiteMatte: boolean,
  reduce: Reducer,
): Promise<Uint8ClampedArray<ArrayBuffer> | undefined> {
  const canvas = document.createElement('canvas');
  let reduction: Promise<Uint8ClampedArray<ArrayBuffer> | undefined>;
  try {
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) return undefined;
    context.drawImage(image.source, 0, 0);
    let readable = true;
    const read = (first: number, end: number) => {
      if (!readable) throw new Error('the drawn rows were read after the reducer returned');
      return context.getImageData(0, first, image.width, end - first).data;
    };
    reduction = reduce({ width: image.width, height: image.height, read }, size, whiteMatte);
    readable = false;
  } catch {
    return undefined;
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
  return reduction;
}
