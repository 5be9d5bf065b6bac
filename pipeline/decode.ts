import { ImageError } from './image-error';
import { checkImageDimensions } from './limits';

// A decoded image as the canvas draws it, with the size in which the decoder delivered it.
export interface DecodedImage {
  source: CanvasImageSource;
  width: number;
  height: number;
}

// Decodes a file with the web view's image decoder and hands the decoded image to `use`. Whatever `use` does,
// nothing of the decoded image outlives this call. `toBitmap`: straight into a bitmap, where the host's engine is
// faster that way (Host.decodesToBitmaps), through an image element otherwise.
export async function decodeImage<T>(
  file: Blob,
  use: (image: DecodedImage) => Promise<T>,
  toBitmap: boolean,
): Promise<T> {
  const bitmap = toBitmap ? await decodeToBitmap(file) : null;
  if (!bitmap) return decodeWithElement(file, use);
  try {
    checkImageDimensions(bitmap.width, bitmap.height);
    return await use({ source: bitmap, width: bitmap.width, height: bitmap.height });
  } finally {
    bitmap.close();
  }
}

// Upright as the element shows it, in the same colours. A file the bitmap decoder refuses (an SVG, for one) goes
// to the element, which then decides between a decoded image and `decode`, as it does everywhere else.
async function decodeToBitmap(file: Blob): Promise<ImageBitmap | null> {
  try {
    return await createImageBitmap(file, { imageOrientation: 'from-image' });
  } catch {
    return null;
  }
}

// The object URL and the element's source live only as long as this call.
async function decodeWithElement<T>(file: Blob, use: (image: DecodedImage) => Promise<T>): Promise<T> {
  const url = URL.createObjectURL(file);
  const image = document.createElement('img');
  try {
    image.src = url;
    try {
      await image.decode();
    } catch {
      throw new ImageError('decode');
    }
    checkImageDimensions(image.naturalWidth, image.naturalHeight);
    return await use({ source: image, width: image.naturalWidth, height: image.naturalHeight });
  } finally {
    image.removeAttribute('src');
    URL.revokeObjectURL(url);
  }
}
