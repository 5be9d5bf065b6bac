import { ImageError } from './image-error';
import { checkImageDimensions } from './limits';

// Decodes a file with the web view's image decoder and hands the decoded image to `use`. The object URL and the
// element's source live only as long as this call, whatever `use` does.
export async function decodeImage<T>(file: Blob, use: (image: HTMLImageElement) => Promise<T>): Promise<T> {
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
    return await use(image);
  } finally {
    image.removeAttribute('src');
    URL.revokeObjectURL(url);
  }
}
