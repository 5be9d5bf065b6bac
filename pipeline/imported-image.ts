import type { Host } from '../shell-bridge/host';
import { usingBytes } from './buffer-release';
import { checkImageComplete } from './completeness';
import { decodeImage } from './decode';
import { encodeCanvas } from './encode-canvas';
import { fitWithin } from './fit';
import { MEDIA_TYPES, type ImageFormat } from './formats';
import { readImageHeader } from './header';
import { ImageError } from './image-error';
import { checkImageDimensions, MAX_FILE_BYTES, THUMBNAIL_EDGE } from './limits';
import { renderImage } from './render';

export interface ImportedImage {
  width: number;
  height: number;
  format: ImageFormat;
  file: File;
  thumbnail: Blob;
}

// What inspection needs of the page's host.
export type InspectionHost = Pick<Host, 'readableFile' | 'decodesToBitmaps'>;

// Checks run cheapest first: size before reading, header before decoding, declared dimensions and a whole file
// before the decoder sees it.
export async function inspectImageFile(file: File, host: InspectionHost): Promise<ImportedImage> {
  if (file.size > MAX_FILE_BYTES) throw new ImageError('fileTooLarge');
  // In the desktop shell a dropped file's bytes arrive only now, as a browser reads a dropped file only now.
  const delivered = await host.readableFile(file);
  const header = usingBytes(await delivered.arrayBuffer(), (bytes) => {
    const header = readImageHeader(bytes);
    checkImageDimensions(header.width, header.height);
    checkImageComplete(bytes, header.format);
    return header;
  });
  const kept = withMediaType(delivered, MEDIA_TYPES[header.format]);
  return decodeImage(
    kept,
    async (image) => {
      const size = { width: image.width, height: image.height };
      const thumbnail = await renderImage(image, fitWithin(size, THUMBNAIL_EDGE), false, (canvas) =>
        encodeCanvas(canvas, 'image/png'),
      );
      return { ...size, format: header.format, file: kept, thumbnail };
    },
    host.decodesToBitmaps,
  );
}

// A declared type that is wrong or empty is replaced by the real one; the copy shares the original's bytes.
function withMediaType(file: File, mediaType: string): File {
  if (file.type === mediaType) return file;
  return new File([file], file.name, { type: mediaType, lastModified: file.lastModified });
}
