import { batchByteLimit, fileByteLimit } from '../shell-bridge/contract';
import { ImageError } from './image-error';

export const MAX_FILE_BYTES = fileByteLimit;
export const BATCH_BYTE_BUDGET = batchByteLimit;
export const MAX_SIDE = 8192;
// Decimal megapixels: 32 × 10⁶, not 32 × 2²⁰.
export const MAX_PIXELS = 32_000_000;
export const THUMBNAIL_EDGE = 112;

// Each side is bounded before the product is formed, so the product never exceeds 8192² and stays exact
// even for header values up to 4,294,967,295.
export function checkImageDimensions(width: number, height: number): void {
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
    throw new ImageError('dimensions');
  }
}
