import type { Size } from './fit';
import { ImageError } from './image-error';

// Draws an image scaled to exactly `size` onto a fresh canvas, over opaque white when `whiteMatte` is set, and
// hands the canvas to `use`. The canvas is shrunk to 0 × 0 afterwards, which frees its pixels at once instead of
// whenever it is collected.
export async function renderImage<T>(
  image: CanvasImageSource,
  size: Size,
  whiteMatte: boolean,
  use: (canvas: HTMLCanvasElement, context: CanvasRenderingContext2D) => Promise<T>,
): Promise<T> {
  const canvas = document.createElement('canvas');
  try {
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (!context) throw new ImageError('canvas');
    if (whiteMatte) {
      context.fillStyle = '#fff';
      context.fillRect(0, 0, size.width, size.height);
    }
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, size.width, size.height);
    return await use(canvas, context);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}
