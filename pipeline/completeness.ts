import { ByteReader } from './byte-reader';
import type { ImageFormat } from './formats';
import { ImageError } from './image-error';
import { JPEG_END_OF_IMAGE, JPEG_START_OF_SCAN, walkJpegSegments, walkPngChunks } from './structure-walk';

// Refuses a file that ends before its image does, with `damaged`. Web views decode a cut-off file without an
// error, into a partly or wholly empty picture, which a conversion would then report as a fine small result.
// `format` is the one the header reader found; the header has been read, so the opening structure is sound.
// The work is linear and, for a whole file, stays near the end of the data.
export function checkImageComplete(bytes: Uint8Array, format: ImageFormat): void {
  const reader = new ByteReader(bytes);
  const whole = format === 'png' ? pngIsWhole(reader) : format === 'webp' ? webpIsWhole(reader) : jpegIsWhole(reader);
  if (!whole) throw new ImageError('damaged');
}

// The chunk walk must reach the end chunk; a chunk cut off anywhere on the way ends it as `damaged`. Bytes after
// the end chunk are not looked at.
function pngIsWhole(reader: ByteReader): boolean {
  return walkPngChunks(reader, (p) => reader.tagAt(p + 4, 'IEND') || undefined) ?? false;
}

// The RIFF size must fit the file, and the chunk walk within it must reach a whole image chunk (lossy or
// lossless); chunks ahead of it (VP8X, ICCP, ALPH) must be whole too. Chunks are padded to an even size.
function webpIsWhole(reader: ByteReader): boolean {
  const end = 8 + reader.u32le(4);
  if (end > reader.length) return false;
  for (let p = 12; p + 8 <= end;) {
    const size = reader.u32le(p + 4);
    if (p + 8 + size > end) return false;
    if (reader.tagAt(p, 'VP8 ') || reader.tagAt(p, 'VP8L')) return true;
    p += 8 + size + (size & 1);
  }
  return false;
}

// An end-of-image marker must follow the first start of scan. It is searched for from the end of the file, where a
// whole file has it (or just ahead of a trailer that a camera or another program appended): entropy-coded data
// never holds FF D9, since every FF in it is followed by 00 or a restart marker, so the last FF D9 decides. The
// segments ahead of the first scan are stepped over by their lengths, so the end of an embedded thumbnail there
// counts for nothing. Stray bytes between the segments are stepped over as decoders do: such a file is whole.
function jpegIsWhole(reader: ByteReader): boolean {
  const { bytes } = reader;
  // Without a start of scan no end-of-image marker can count.
  const scan =
    walkJpegSegments(reader, (marker, p) => (marker === JPEG_START_OF_SCAN ? p : undefined), true) ?? bytes.length;
  for (let d = bytes.lastIndexOf(JPEG_END_OF_IMAGE); d > scan; d = bytes.lastIndexOf(JPEG_END_OF_IMAGE, d - 1)) {
    if (bytes[d - 1] === 0xff) return true;
  }
  return false;
}
