import { beforeAll, describe, expect, it } from 'vitest';
import { checkImageComplete } from './completeness';
import { readImageHeader } from './header';
import { ImageError, type ImageErrorCode } from './image-error';
import { concatBytes, listPngChunks } from './testing/png-chunks';
import { cwebp, exiftool, imagemagick, jpegtran, runEncoder, webpmuxSet } from './testing/real-encoders';

// What import makes of a file's bytes: the header first, then the check that the file is whole.
function outcomeOf(bytes: Uint8Array): 'whole' | ImageErrorCode {
  try {
    checkImageComplete(bytes, readImageHeader(bytes).format);
    return 'whole';
  } catch (error) {
    if (error instanceof ImageError) return error.code;
    throw error;
  }
}

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// Offsets of every FF xx marker pair with the given code (some may stand inside segment data).
function markers(bytes: Uint8Array, code: number): number[] {
  const found: number[] = [];
  for (let i = 0; i + 1 < bytes.length; i += 1) if (bytes[i] === 0xff && bytes[i + 1] === code) found.push(i);
  return found;
}

interface RiffChunk {
  tag: string;
  start: number;
  size: number;
}

function listRiffChunks(webp: Uint8Array): RiffChunk[] {
  const view = new DataView(webp.buffer, webp.byteOffset, webp.byteLength);
  const chunks: RiffChunk[] = [];
  for (let p = 12; p + 8 <= webp.length;) {
    const size = view.getUint32(p + 4, true);
    chunks.push({ tag: String.fromCharCode(...webp.subarray(p, p + 4)), start: p, size });
    p += 8 + size + (size & 1);
  }
  return chunks;
}

function riffChunk(webp: Uint8Array, tag: string): RiffChunk {
  const chunk = listRiffChunks(webp).find((candidate) => candidate.tag === tag);
  if (!chunk) throw new Error(`no ${tag} chunk`);
  return chunk;
}

const middleOf = ({ start, size }: RiffChunk) => start + 8 + Math.floor(size / 2);

describe('checkImageComplete on files made by real encoders', () => {
  const files: Record<string, Uint8Array> = {};
  const file = (name: string) => {
    const bytes = files[name];
    if (!bytes) throw new Error(`no fixture ${name}`);
    return bytes;
  };

  beforeAll(() => {
    const photo = ['-seed', '7', '-size', '320x240', 'plasma:'];
    files.baselineJpeg = imagemagick([...photo, '-quality', '85'], 'JPEG:baseline.jpg');
    files.progressiveJpeg = imagemagick([...photo, '-quality', '85', '-interlace', 'JPEG'], 'JPEG:progressive.jpg');
    files.arithmeticJpeg = jpegtran(files.baselineJpeg, ['-arithmetic']);
    files.restartJpeg = jpegtran(files.baselineJpeg, ['-restart', '1']);
    // As cameras write them: a whole small JPEG, with its own start of scan and end of image, ahead of the image.
    const thumbnail = imagemagick([...photo, '-resize', '160x120'], 'JPEG:thumbnail.jpg');
    files.thumbnailJpeg = exiftool(files.baselineJpeg, ['-ThumbnailImage<={thumbnail.jpg}'], {
      'thumbnail.jpg': thumbnail,
    });
    files.trailerJpeg = concatBytes(
      files.baselineJpeg,
      ascii('data that another program appended'),
      new Uint8Array(300),
    );
    // Bytes between the segments ahead of the scan, which decoders step over with a warning.
    const scan = markers(files.baselineJpeg, 0xda).at(-1) ?? 0;
    files.strayBytesJpeg = concatBytes(
      files.baselineJpeg.subarray(0, scan),
      Uint8Array.of(0x12, 0x34, 0x56),
      files.baselineJpeg.subarray(scan),
    );
    // ImageMagick writes its text chunks after the image data, and image data of this size in several chunks.
    files.chunkyPng = imagemagick(['-seed', '7', '-size', '200x200', 'xc:', '+noise', 'Random'], 'PNG24:chunky.png');
    files.trailerPng = concatBytes(files.chunkyPng, ascii('appended'));
    const alphaPng = imagemagick(
      ['-size', '120x90', 'xc:none', '-fill', 'red', '-draw', 'circle 60,45 60,5'],
      'PNG32:alpha.png',
    );
    files.lossyWebp = cwebp(files.chunkyPng, ['-q', '80']);
    files.losslessWebp = cwebp(files.chunkyPng, ['-lossless']);
    files.alphaWebp = cwebp(alphaPng, ['-q', '80']);
    // A colour profile of an odd length ahead of the image: its chunk carries a pad byte.
    files.profileWebp = webpmuxSet(files.alphaWebp, 'icc', ascii('a profile of odd size'));
    // EXIF from the camera-like JPEG, then XMP of an odd length, which makes the last chunk carry a pad byte.
    files.metadataWebp = webpmuxSet(
      cwebp(files.thumbnailJpeg, ['-q', '80', '-metadata', 'exif']),
      'xmp',
      ascii('<x:xmpmeta/>x'),
    );
    files.losslessMetadataWebp = cwebp(files.thumbnailJpeg, ['-lossless', '-metadata', 'exif']);
  });

  it('has fixtures that hold what their names say', () => {
    // Decoded with a warning ("3 extraneous bytes before marker 0xda"): djpeg ends with its warning status.
    expect(() =>
      runEncoder('djpeg', ['-outfile', '{out.ppm}', '{in.jpg}'], 'out.ppm', { 'in.jpg': file('strayBytesJpeg') }),
    ).toThrow(/extraneous bytes/);
    expect(imagemagick(['JPEG:{in.jpg}'], 'PPM:out.ppm', { 'in.jpg': file('strayBytesJpeg') }).length).toBeGreaterThan(
      320 * 240 * 3,
    );
    expect(markers(file('progressiveJpeg'), 0xda).length).toBeGreaterThan(2);
    expect(markers(file('restartJpeg'), 0xd0).length).toBeGreaterThan(0);
    expect(markers(file('arithmeticJpeg'), 0xc9).length).toBe(1);
    // The thumbnail's end of image stands ahead of the image's own start of scan.
    const thumbnailJpeg = file('thumbnailJpeg');
    expect(markers(thumbnailJpeg, 0xd9)[0]).toBeLessThan(markers(thumbnailJpeg, 0xda).at(-1) ?? 0);
    const pngTags = listPngChunks(file('chunkyPng')).map((chunk) => chunk.tag);
    expect(pngTags.filter((tag) => tag === 'IDAT').length).toBeGreaterThan(1);
    expect(pngTags.slice(pngTags.lastIndexOf('IDAT') + 1, -1)).toContain('tEXt');
    expect(listRiffChunks(file('lossyWebp')).map((chunk) => chunk.tag)).toEqual(['VP8 ']);
    expect(listRiffChunks(file('losslessWebp')).map((chunk) => chunk.tag)).toEqual(['VP8L']);
    expect(listRiffChunks(file('alphaWebp')).map((chunk) => chunk.tag)).toEqual(['VP8X', 'ALPH', 'VP8 ']);
    expect(listRiffChunks(file('profileWebp')).map((chunk) => [chunk.tag, chunk.size % 2])).toEqual([
      ['VP8X', 0],
      ['ICCP', 1],
      ['ALPH', expect.any(Number)],
      ['VP8 ', expect.any(Number)],
    ]);
    expect(listRiffChunks(file('metadataWebp')).map((chunk) => [chunk.tag, chunk.size % 2])).toEqual([
      ['VP8X', 0],
      ['VP8 ', expect.any(Number)],
      ['EXIF', expect.any(Number)],
      ['XMP ', 1],
    ]);
    expect(listRiffChunks(file('losslessMetadataWebp')).map((chunk) => chunk.tag)).toEqual(['VP8X', 'VP8L', 'EXIF']);
  });

  it.each([
    'baselineJpeg',
    'progressiveJpeg',
    'arithmeticJpeg',
    'restartJpeg',
    'thumbnailJpeg',
    'trailerJpeg',
    'strayBytesJpeg',
    'chunkyPng',
    'trailerPng',
    'lossyWebp',
    'losslessWebp',
    'alphaWebp',
    'profileWebp',
    'metadataWebp',
    'losslessMetadataWebp',
  ])('accepts the whole %s', (name) => {
    expect(outcomeOf(file(name))).toBe('whole');
  });

  const pngChunk = (bytes: Uint8Array, tag: string, which: 'first' | 'last') => {
    const chunks = listPngChunks(bytes).filter((chunk) => chunk.tag === tag);
    const chunk = which === 'first' ? chunks[0] : chunks.at(-1);
    if (!chunk) throw new Error(`no ${tag} chunk`);
    return chunk;
  };
  const lastMarker = (bytes: Uint8Array, code: number) => markers(bytes, code).at(-1) ?? 0;

  it.each<[string, string, (bytes: Uint8Array) => number]>([
    ['a baseline JPEG cut in its scan', 'baselineJpeg', (bytes) => Math.floor(bytes.length / 2)],
    [
      'a baseline JPEG cut right after its start-of-scan header',
      'baselineJpeg',
      (bytes) => lastMarker(bytes, 0xda) + 14,
    ],
    ['a baseline JPEG without its end-of-image marker', 'baselineJpeg', (bytes) => bytes.length - 2],
    ['a baseline JPEG cut inside its end-of-image marker', 'baselineJpeg', (bytes) => bytes.length - 1],
    ['a progressive JPEG cut between two scans', 'progressiveJpeg', (bytes) => lastMarker(bytes, 0xda)],
    ['a progressive JPEG cut in its first scan', 'progressiveJpeg', (bytes) => (markers(bytes, 0xda)[0] ?? 0) + 40],
    ['a progressive JPEG cut in its last scan', 'progressiveJpeg', (bytes) => bytes.length - 40],
    ['a JPEG cut right after a restart marker', 'restartJpeg', (bytes) => lastMarker(bytes, 0xd0) + 2],
    ['an arithmetic-coded JPEG cut in its scan', 'arithmeticJpeg', (bytes) => bytes.length - 100],
    ['a JPEG with an EXIF thumbnail, cut in its own scan', 'thumbnailJpeg', (bytes) => bytes.length - 100],
    [
      'a JPEG with stray bytes ahead of its scan, without its end-of-image marker',
      'strayBytesJpeg',
      (bytes) => bytes.length - 2,
    ],
    ['a PNG cut in its first IDAT chunk', 'chunkyPng', (bytes) => pngChunk(bytes, 'IDAT', 'first').start + 100],
    ['a PNG cut in its last IDAT chunk', 'chunkyPng', (bytes) => pngChunk(bytes, 'IDAT', 'last').start + 100],
    ['a PNG cut right after its image data', 'chunkyPng', (bytes) => pngChunk(bytes, 'IDAT', 'last').end],
    [
      'a PNG cut in a text chunk after its image data',
      'chunkyPng',
      (bytes) => pngChunk(bytes, 'tEXt', 'last').start + 20,
    ],
    ['a PNG cut ahead of its end chunk', 'chunkyPng', (bytes) => bytes.length - 12],
    ['a PNG cut inside its end chunk', 'chunkyPng', (bytes) => bytes.length - 4],
    ['a lossy WebP cut in its image chunk', 'lossyWebp', (bytes) => middleOf(riffChunk(bytes, 'VP8 '))],
    ['a lossless WebP cut in its image chunk', 'losslessWebp', (bytes) => middleOf(riffChunk(bytes, 'VP8L'))],
    ['a WebP with alpha cut in its alpha chunk', 'alphaWebp', (bytes) => middleOf(riffChunk(bytes, 'ALPH'))],
    ['a WebP with alpha cut in its image chunk', 'alphaWebp', (bytes) => middleOf(riffChunk(bytes, 'VP8 '))],
    ['a WebP with metadata cut in its image chunk', 'metadataWebp', (bytes) => middleOf(riffChunk(bytes, 'VP8 '))],
    [
      'a WebP with metadata cut in its EXIF chunk, after the image',
      'metadataWebp',
      (bytes) => middleOf(riffChunk(bytes, 'EXIF')),
    ],
    ['a WebP with metadata without the pad byte of its last chunk', 'metadataWebp', (bytes) => bytes.length - 1],
    [
      'a lossless WebP with metadata cut in its image chunk',
      'losslessMetadataWebp',
      (bytes) => middleOf(riffChunk(bytes, 'VP8L')),
    ],
  ])('refuses %s', (_, name, cutAt) => {
    const bytes = file(name);
    const at = cutAt(bytes);
    expect(at).toBeGreaterThan(33);
    expect(at).toBeLessThan(bytes.length);
    expect(outcomeOf(bytes.subarray(0, at))).toBe('damaged');
  });

  // Cut files whose RIFF size was then made to fit them: the chunk walk must still find the image cut off, or missing.
  it.each<[string, string, (bytes: Uint8Array) => number]>([
    ['in the middle of its image chunk', 'metadataWebp', (bytes) => middleOf(riffChunk(bytes, 'VP8 '))],
    [
      "4 bytes short of its image chunk's end",
      'metadataWebp',
      (bytes) => riffChunk(bytes, 'VP8 ').start + 8 + riffChunk(bytes, 'VP8 ').size - 4,
    ],
    ['right after its alpha chunk, with no image chunk at all', 'alphaWebp', (bytes) => riffChunk(bytes, 'VP8 ').start],
  ])('refuses a WebP cut %s, even with a RIFF size that fits the cut', (_, name, cutAt) => {
    const cut = file(name).slice(0, cutAt(file(name)));
    new DataView(cut.buffer).setUint32(4, cut.length - 8, true);
    expect(outcomeOf(cut)).toBe('damaged');
  });

  // Every cut the header reader lets through must be refused here: the lengths a cut file is accepted at.
  const acceptedCuts = (bytes: Uint8Array, upTo = bytes.length) => {
    const accepted: number[] = [];
    for (let length = 0; length < upTo; length += 1) {
      if (outcomeOf(bytes.subarray(0, length)) === 'whole') accepted.push(length);
    }
    return accepted;
  };

  it.each([
    'baselineJpeg',
    'progressiveJpeg',
    'restartJpeg',
    'thumbnailJpeg',
    'strayBytesJpeg',
    'chunkyPng',
    'profileWebp',
    'metadataWebp',
  ])('refuses %s cut at any point', (name) => {
    expect(acceptedCuts(file(name))).toEqual([]);
  });

  it('accepts a JPEG cut in the data appended after its end-of-image marker, and no shorter cut', () => {
    const jpeg = file('trailerJpeg');
    const imageEnd = file('baselineJpeg').length;
    expect(acceptedCuts(jpeg)).toEqual(Array.from({ length: jpeg.length - imageEnd }, (_, i) => imageEnd + i));
  });
});
