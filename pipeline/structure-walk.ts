import type { ByteReader } from './byte-reader';
import { ImageError } from './image-error';

// The walks over a file's structure that the header reader and the completeness check share. Each stops as soon
// as `visit` returns a value, never reads past the data, and treats a chunk or segment cut off by the end of the
// data as `damaged` before `visit` sees it.

// Visits the chunks of a PNG from the first one after the signature, each by the offset of its length field and
// its end, while at least 12 bytes (one empty chunk) are left; undefined when the walk ends without a value.
export function walkPngChunks<T>(
  reader: ByteReader,
  visit: (start: number, end: number) => T | undefined,
): T | undefined {
  const n = reader.length;
  for (let p = 8; p + 12 <= n;) {
    // Lengths reach 2³² − 1; JavaScript numbers hold the sum exactly, so it cannot wrap.
    const end = p + 12 + reader.u32be(p);
    if (end > n) throw new ImageError('damaged');
    const outcome = visit(p, end);
    if (outcome !== undefined) return outcome;
    p = end;
  }
  return undefined;
}

export const JPEG_START_OF_SCAN = 0xda;
export const JPEG_END_OF_IMAGE = 0xd9;

// Visits the marker segments that follow a JPEG's start of image, each by its marker and the offset right after
// it, where the segment's two-byte length stands (it counts itself), while at least four bytes are left;
// undefined when the walk ends without a value. What follows a start of scan is image data, no segment to step
// over, so a visitor stops the walk there. A byte other than FF where a marker belongs is `damaged`, unless
// `skipStrayBytes` is set: decoders then look for the next marker, with a warning, and decode the file.
export function walkJpegSegments<T>(
  reader: ByteReader,
  visit: (marker: number, offset: number) => T | undefined,
  skipStrayBytes = false,
): T | undefined {
  const n = reader.length;
  let p = 2;
  while (p + 3 < n) {
    if (reader.byte(p) !== 0xff) {
      if (!skipStrayBytes) throw new ImageError('damaged');
      const next = reader.bytes.indexOf(0xff, p);
      if (next < 0) break;
      p = next;
    }
    p += 1;
    while (p < n && reader.byte(p) === 0xff) p += 1; // fill bytes
    if (p >= n) break;
    const marker = reader.byte(p);
    p += 1;
    if (p + 2 > n) break;
    const length = reader.u16be(p);
    if (length < 2 || p + length > n) throw new ImageError('damaged');
    const outcome = visit(marker, p);
    if (outcome !== undefined) return outcome;
    p += length;
  }
  return undefined;
}
