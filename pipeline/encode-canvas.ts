import { ImageError } from './image-error';

// Encodes the canvas's pixels. The blob's type is what the encoder really produced: a canvas that cannot make
// the requested type makes PNG instead, so callers that care compare types.
export async function encodeCanvas(canvas: HTMLCanvasElement, mediaType: string, quality?: number): Promise<Blob> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, mediaType, quality));
  if (!blob) throw new ImageError('encode');
  return blob;
}
