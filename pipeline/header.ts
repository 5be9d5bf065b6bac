import { ByteReader } from './byte-reader';
import type { ImageFormat } from './formats';
import { ImageError } from './image-error';
import { JPEG_END_OF_IMAGE, JPEG_START_OF_SCAN, walkJpegSegments, walkPngChunks } from './structure-walk';

export interface ImageHeader {
  format: ImageFormat;
  width: number;
  height: number;
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
// The signature plus one whole IHDR chunk.
const PNG_MIN_BYTES = 33;

// Decides from the leading bytes alone whether a file is a still PNG, WebP or JPEG image and reads its declared
// size. It walks only the chunk or segment headers ahead of the image data, never reads past the end, and
// fails only with `unsupported`, `damaged` or `animated`.
export function readImageHeader(bytes: Uint8Array): ImageHeader {
  const reader = new ByteReader(bytes);
  if (bytes.length >= PNG_MIN_BYTES && PNG_SIGNATURE.every((value, i) => bytes[i] === value)) {
    return readPng(reader);
  }
  if (bytes.length >= 12 && reader.tagAt(0, 'RIFF') && reader.tagAt(8, 'WEBP')) {
    return readWebp(reader);
  }
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xd8) {
    return readJpeg(reader);
  }
  throw new ImageError('unsupported');
}

function readPng(reader: ByteReader): ImageHeader {
  if (reader.u32be(8) !== 13 || !reader.tagAt(12, 'IHDR')) throw new ImageError('damaged');
  const header = walkPngChunks<ImageHeader>(reader, (p) => {
    if (reader.tagAt(p + 4, 'acTL')) throw new ImageError('animated');
    if (reader.tagAt(p + 4, 'IDAT')) return { format: 'png', width: reader.u32be(16), height: reader.u32be(20) };
    return undefined;
  });
  if (!header) throw new ImageError('damaged');
  return header;
}

function readWebp(reader: ByteReader): ImageHeader {
  const n = reader.length;
  if (n < 21) throw new ImageError('damaged');
  const chunkSize = reader.u32le(16);
  if (chunkSize > n - 20) throw new ImageError('damaged');

  if (reader.tagAt(12, 'VP8X') && n >= 30 && chunkSize >= 10) {
    if ((reader.byte(20) & 0x02) !== 0) throw new ImageError('animated');
    return { format: 'webp', width: 1 + reader.u24le(24), height: 1 + reader.u24le(27) };
  }
  if (reader.tagAt(12, 'VP8L') && n >= 25 && chunkSize >= 5 && reader.byte(20) === 0x2f) {
    const bits = reader.u32le(21);
    return { format: 'webp', width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
  }
  if (
    reader.tagAt(12, 'VP8 ') &&
    n >= 30 &&
    chunkSize >= 10 &&
    reader.byte(23) === 0x9d &&
    reader.byte(24) === 0x01 &&
    reader.byte(25) === 0x2a
  ) {
    // The two scaling bits above each dimension are dropped.
    return { format: 'webp', width: reader.u16le(26) & 0x3fff, height: reader.u16le(28) & 0x3fff };
  }
  throw new ImageError('damaged');
}

// Markers C0 to CF are frame headers except these three.
const NOT_FRAME_HEADERS = new Set([0xc4, 0xc8, 0xcc]);

function readJpeg(reader: ByteReader): ImageHeader {
  const header = walkJpegSegments<ImageHeader>(reader, (marker, p) => {
    // No frame header ahead of the image data or of the end.
    if (marker === JPEG_START_OF_SCAN || marker === JPEG_END_OF_IMAGE) throw new ImageError('damaged');
    if (marker < 0xc0 || marker > 0xcf || NOT_FRAME_HEADERS.has(marker)) return undefined;
    if (reader.u16be(p) < 8) throw new ImageError('damaged');
    return { format: 'jpeg', height: reader.u16be(p + 3), width: reader.u16be(p + 5) };
  });
  if (!header) throw new ImageError('damaged');
  return header;
}
