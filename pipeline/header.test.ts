import fc from 'fast-check';
import { beforeAll, describe, expect, it } from 'vitest';
import { readImageHeader, type ImageHeader } from './header';
import { ImageError, type ImageErrorCode } from './image-error';
import { cwebp, imagemagick, img2webp, jpegtran } from './testing/real-encoders';
import {
  animationControlChunk,
  concatBytes,
  ihdr,
  insertAfterIhdr,
  listPngChunks,
  pngChunk,
  pngFile,
} from './testing/png-chunks';

type Outcome = ImageHeader | ImageErrorCode;

function outcomeOf(bytes: Uint8Array): Outcome {
  try {
    return readImageHeader(bytes);
  } catch (error) {
    if (error instanceof ImageError) return error.code;
    throw error;
  }
}

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const le32 = (value: number) => {
  const bytes = new Uint8Array(4);
  new DataView(bytes.buffer).setUint32(0, value >>> 0, true);
  return bytes;
};

// RIFF/WEBP container around one chunk whose declared size is the payload's length unless given.
function webpFile(tag: string, payload: Uint8Array, declaredSize = payload.length): Uint8Array {
  return concatBytes(
    ascii('RIFF'),
    le32(4 + 8 + payload.length),
    ascii('WEBP'),
    ascii(tag),
    le32(declaredSize),
    payload,
  );
}

function vp8x(flags: number, width: number, height: number, declaredSize = 10): Uint8Array {
  const payload = new Uint8Array(10);
  payload[0] = flags;
  const w = width - 1;
  const h = height - 1;
  payload.set([w & 0xff, (w >> 8) & 0xff, (w >> 16) & 0xff, h & 0xff, (h >> 8) & 0xff, (h >> 16) & 0xff], 4);
  return webpFile('VP8X', payload, declaredSize);
}

function vp8(
  startCode: number[],
  widthField: number,
  heightField: number,
  tag = 'VP8 ',
  declaredSize = 10,
): Uint8Array {
  const payload = new Uint8Array(10);
  payload.set(startCode, 3);
  new DataView(payload.buffer).setUint16(6, widthField, true);
  new DataView(payload.buffer).setUint16(8, heightField, true);
  return webpFile(tag, payload, declaredSize);
}

function vp8l(signature: number, width: number, height: number, tag = 'VP8L', declaredSize = 5): Uint8Array {
  const payload = new Uint8Array(5);
  payload[0] = signature;
  payload.set(le32((width - 1) | ((height - 1) << 14)), 1);
  return webpFile(tag, payload, declaredSize);
}

// The same bytes with `text` written over them at `offset`.
function overwrite(bytes: Uint8Array, offset: number, text: string): Uint8Array {
  const copy = bytes.slice();
  copy.set(ascii(text), offset);
  return copy;
}

const SOI = [0xff, 0xd8];
const segment = (marker: number, body: number[]) => [
  0xff,
  marker,
  (body.length + 2) >> 8,
  (body.length + 2) & 0xff,
  ...body,
];
// Frame header body: precision 8, height, width, one component.
const frameBody = (width: number, height: number) => [
  8,
  height >> 8,
  height & 0xff,
  width >> 8,
  width & 0xff,
  1,
  1,
  0x11,
  0,
];
const jpeg = (...parts: number[][]) => Uint8Array.from(parts.flat());

describe('readImageHeader on files made by real encoders', () => {
  const files: Record<string, Uint8Array> = {};

  beforeAll(() => {
    const gradient = ['-size', '64x48', 'gradient:red-blue'];
    files.baselineJpeg = imagemagick(gradient, 'JPEG:baseline.jpg');
    files.progressiveJpeg = imagemagick([...gradient, '-interlace', 'JPEG'], 'JPEG:progressive.jpg');
    files.cmykJpeg = imagemagick([...gradient, '-colorspace', 'CMYK'], 'JPEG:cmyk.jpg');
    files.arithmeticJpeg = jpegtran(files.baselineJpeg, ['-arithmetic']);
    files.opaquePng = imagemagick(gradient, 'PNG24:opaque.png');
    files.alphaPng = imagemagick(
      ['-size', '40x30', 'xc:none', '-fill', 'red', '-draw', 'circle 20,15 20,5'],
      'PNG32:alpha.png',
    );
    files.lossyWebp = cwebp(files.opaquePng, ['-q', '80']);
    files.losslessWebp = cwebp(files.opaquePng, ['-lossless']);
    files.alphaWebp = cwebp(files.alphaPng, ['-q', '80']);
    files.animatedWebp = img2webp([files.alphaPng, imagemagick(['-size', '40x30', 'xc:blue'], 'PNG32:b.png')]);
    files.animatedPng = insertAfterIhdr(files.alphaPng, animationControlChunk());
    const idat = listPngChunks(files.alphaPng).find((chunk) => chunk.tag === 'IDAT');
    if (!idat) throw new Error('ImageMagick wrote no IDAT');
    files.actlAfterIdat = concatBytes(
      files.alphaPng.subarray(0, idat.end),
      animationControlChunk(),
      files.alphaPng.subarray(idat.end),
    );
  });

  it.each<[string, Outcome]>([
    ['baselineJpeg', { format: 'jpeg', width: 64, height: 48 }],
    ['progressiveJpeg', { format: 'jpeg', width: 64, height: 48 }],
    ['cmykJpeg', { format: 'jpeg', width: 64, height: 48 }],
    ['arithmeticJpeg', { format: 'jpeg', width: 64, height: 48 }],
    ['opaquePng', { format: 'png', width: 64, height: 48 }],
    ['alphaPng', { format: 'png', width: 40, height: 30 }],
    ['lossyWebp', { format: 'webp', width: 64, height: 48 }],
    ['losslessWebp', { format: 'webp', width: 64, height: 48 }],
    ['alphaWebp', { format: 'webp', width: 40, height: 30 }],
    ['animatedWebp', 'animated'],
    ['animatedPng', 'animated'],
    ['actlAfterIdat', { format: 'png', width: 40, height: 30 }],
  ])('%s', (name, expected) => {
    const bytes = files[name];
    if (!bytes) throw new Error(`no fixture ${name}`);
    expect(outcomeOf(bytes)).toEqual(expected);
  });

  it('reads an arithmetic-coded JPEG by its C9 frame header', () => {
    const bytes = files.arithmeticJpeg ?? new Uint8Array();
    const hasC9 = bytes.some((value, i) => value === 0xff && bytes[i + 1] === 0xc9);
    expect(hasC9).toBe(true);
  });

  it('refuses an animated PNG cut off inside its acTL chunk as damaged', () => {
    const cut = (files.animatedPng ?? new Uint8Array()).subarray(0, 33 + 12 + 4);
    expect(outcomeOf(cut)).toBe('damaged');
  });

  it('refuses a PNG whose IDAT chunk is cut off', () => {
    const png = files.opaquePng ?? new Uint8Array();
    const idat = listPngChunks(png).find((chunk) => chunk.tag === 'IDAT');
    expect(outcomeOf(png.subarray(0, (idat?.end ?? 0) - 1))).toBe('damaged');
  });
});

describe('readImageHeader on hand-made structures', () => {
  const sound = ihdr(10, 20);
  const idat = pngChunk('IDAT', Uint8Array.of(1, 2, 3));

  it.each<[string, Uint8Array, Outcome]>([
    ['an empty file', new Uint8Array(0), 'unsupported'],
    ['a one-byte file', Uint8Array.of(0x89), 'unsupported'],
    ['a text file', ascii('just some notes, not an image'), 'unsupported'],
    ['a PNG signature with 32 bytes', pngFile(ihdr(1, 1)).subarray(0, 32), 'unsupported'],
    ['a PNG whose first chunk is not IHDR', pngFile(pngChunk('gAMA', new Uint8Array(13)), idat), 'damaged'],
    ['a PNG whose IHDR length is not 13', pngFile(pngChunk('IHDR', new Uint8Array(14)), idat), 'damaged'],
    ['a PNG reaching IEND without IDAT', pngFile(sound, pngChunk('IEND')), 'damaged'],
    [
      'a PNG with a chunk length beyond the file',
      pngFile(sound, pngChunk('tEXt', new Uint8Array(4), 0xffffffff), idat),
      'damaged',
    ],
    ['a PNG declaring 0 × 0', pngFile(ihdr(0, 0), idat), { format: 'png', width: 0, height: 0 }],
    [
      'a PNG declaring 4,294,967,295 × 1',
      pngFile(ihdr(0xffffffff, 1), idat),
      { format: 'png', width: 4294967295, height: 1 },
    ],
    ['acTL ahead of IDAT', pngFile(sound, animationControlChunk(), idat), 'animated'],
    ['RIFF WEBP alone (12 bytes)', ascii('RIFF\0\0\0\0WEBP'), 'damaged'],
    ['RIFF WEBP with 20 bytes', concatBytes(ascii('RIFF\0\0\0\0WEBPVP8 '), le32(0)), 'damaged'],
    ['RIFF WEBP with 11 bytes', ascii('RIFF\0\0\0\0WEB'), 'unsupported'],
    ['a WebP chunk larger than the file', webpFile('VP8 ', new Uint8Array(10), 11), 'damaged'],
    ['VP8X with the animation flag', vp8x(0x02, 10, 10), 'animated'],
    ['VP8X with animation and alpha flags', vp8x(0x12, 10, 10), 'animated'],
    ['VP8X with the alpha flag only', vp8x(0x10, 640, 16777216), { format: 'webp', width: 640, height: 16777216 }],
    ['VP8L', vp8l(0x2f, 300, 200), { format: 'webp', width: 300, height: 200 }],
    ['VP8L without its signature', vp8l(0x2e, 300, 200), 'damaged'],
    ['VP8 with a wrong start code', vp8([0x9d, 0x01, 0x2b], 10, 10), 'damaged'],
    ['VP8 declaring width 0', vp8([0x9d, 0x01, 0x2a], 0, 5), { format: 'webp', width: 0, height: 5 }],
    [
      'VP8 with scaling bits set',
      vp8([0x9d, 0x01, 0x2a], 0xffff, 0xc00a),
      { format: 'webp', width: 16383, height: 10 },
    ],
    ['an ALPH first chunk', webpFile('ALPH', new Uint8Array(10)), 'damaged'],
    ['FF D8 alone', jpeg(SOI), 'damaged'],
    ['FF D8 FF', jpeg(SOI, [0xff]), 'damaged'],
    [
      'a JPEG with fill bytes',
      jpeg(SOI, [0xff, 0xff, 0xff], segment(0xc0, frameBody(320, 240))),
      { format: 'jpeg', width: 320, height: 240 },
    ],
    [
      'a JPEG with a segment not followed by FF',
      jpeg(SOI, segment(0xe0, [1, 2]), [0x00, 0xc0], frameBody(1, 1)),
      'damaged',
    ],
    ['a JPEG with SOS before SOF', jpeg(SOI, segment(0xda, [1, 2, 3]), segment(0xc0, frameBody(8, 8))), 'damaged'],
    [
      'a JPEG whose frame header runs past the end',
      jpeg(SOI, segment(0xc0, frameBody(8, 8))).subarray(0, 12),
      'damaged',
    ],
    ['a JPEG with frame header length 7', jpeg(SOI, segment(0xc0, [8, 0, 8, 0, 8])), 'damaged'],
    [
      'a JPEG skipping DHT, DAC and JPG markers',
      jpeg(
        SOI,
        segment(0xc4, [0, 0, 0, 0, 0, 0]),
        segment(0xcc, [0, 0, 0, 0, 0, 0]),
        segment(0xc8, [0, 0, 0, 0, 0, 0]),
        segment(0xc2, frameBody(5, 6)),
      ),
      { format: 'jpeg', width: 5, height: 6 },
    ],
    [
      'a JPEG declaring height 0',
      jpeg(SOI, segment(0xc0, frameBody(100, 0))),
      { format: 'jpeg', width: 100, height: 0 },
    ],
    ['a JPEG whose segment length is below 2', jpeg(SOI, [0xff, 0xe0, 0, 1, 0, 0]), 'damaged'],
  ])('%s', (_, bytes, expected) => {
    expect(outcomeOf(bytes)).toEqual(expected);
  });

  // Files that come close to a sound one: each differs in the one byte or field that the reader must look at.
  const frame = segment(0xc0, frameBody(8, 8));
  it.each<[string, Uint8Array, Outcome]>([
    [
      'a PNG ending exactly with an empty IDAT chunk',
      pngFile(sound, pngChunk('IDAT')),
      { format: 'png', width: 10, height: 20 },
    ],
    ['a PNG signature with its last byte changed', overwrite(pngFile(sound, idat), 7, '\0'), 'unsupported'],
    ['a RIFF file of another form', overwrite(vp8x(0x10, 8, 8), 8, 'AVI '), 'unsupported'],
    ['a WEBP form type without RIFF', overwrite(vp8x(0x10, 8, 8), 0, 'RIFX'), 'unsupported'],
    ['a VP8X chunk declared beyond the file', vp8x(0x10, 8, 8, 11), 'damaged'],
    ['a VP8X chunk declared shorter than 10', vp8x(0x10, 8, 8, 9), 'damaged'],
    ['a VP8L chunk declared shorter than 5', vp8l(0x2f, 8, 8, 'VP8L', 4), 'damaged'],
    ['another chunk with the lossless signature', vp8l(0x2f, 8, 8, 'ALPH'), 'damaged'],
    ['a VP8 chunk declared shorter than 10', vp8([0x9d, 0x01, 0x2a], 8, 8, 'VP8 ', 9), 'damaged'],
    ['another chunk with the key-frame start code', vp8([0x9d, 0x01, 0x2a], 8, 8, 'VP8Y'), 'damaged'],
    ['VP8 with the first start-code byte wrong', vp8([0x9c, 0x01, 0x2a], 8, 8), 'damaged'],
    ['VP8 with the second start-code byte wrong', vp8([0x9d, 0x00, 0x2a], 8, 8), 'damaged'],
    ['a PNG signature with its IHDR chunk alone (33 bytes)', pngFile(sound), 'damaged'],
    ['FF without D8', jpeg([0xff, 0xd9], frame), 'unsupported'],
    ['D8 without FF', jpeg([0xfe, 0xd8], frame), 'unsupported'],
    [
      'a segment followed by a byte other than FF ahead of a frame header',
      jpeg(SOI, segment(0xe0, [1, 2]), [0x00], frame.slice(1)),
      'damaged',
    ],
    ['end of image ahead of the frame header', jpeg(SOI, [0xff, 0xd9, 0x00, 0x04, 0x00, 0x00], frame), 'damaged'],
    ['FF D8 followed by fill bytes only', jpeg(SOI, [0xff, 0xff, 0xff, 0xff]), 'damaged'],
    ['FF D8, fill bytes, a marker and one byte', jpeg(SOI, [0xff, 0xff, 0xe0, 0x00]), 'damaged'],
    [
      'an empty segment ahead of the frame header',
      jpeg(SOI, segment(0xe0, []), frame),
      { format: 'jpeg', width: 8, height: 8 },
    ],
    [
      'a segment of a marker below C0 ahead of the frame header',
      jpeg(SOI, segment(0xbf, frameBody(1, 1)), frame),
      { format: 'jpeg', width: 8, height: 8 },
    ],
    ['a CF frame header', jpeg(SOI, segment(0xcf, frameBody(7, 9))), { format: 'jpeg', width: 7, height: 9 }],
    [
      'a frame header of length 8',
      jpeg(SOI, segment(0xc1, [8, 0, 6, 0, 5, 1])),
      { format: 'jpeg', width: 5, height: 6 },
    ],
  ])('%s', (_, bytes, expected) => {
    expect(outcomeOf(bytes)).toEqual(expected);
  });

  it('reads through a view that does not start at the buffer start', () => {
    const padded = concatBytes(Uint8Array.of(1, 2, 3), pngFile(sound, idat));
    expect(outcomeOf(padded.subarray(3))).toEqual({ format: 'png', width: 10, height: 20 });
  });
});

// Thousands of runs take a second on a quiet machine and far longer on a busy one.
const PROPERTY_TIMEOUT_MS = 60_000;

describe('readImageHeader on arbitrary bytes', () => {
  const allowed = new Set<ImageErrorCode>(['unsupported', 'damaged', 'animated']);
  const assertHeaderOrAllowedError = (bytes: Uint8Array) => {
    try {
      const header = readImageHeader(bytes);
      expect(['jpeg', 'png', 'webp']).toContain(header.format);
      expect(Number.isInteger(header.width) && header.width >= 0).toBe(true);
      expect(Number.isInteger(header.height) && header.height >= 0).toBe(true);
    } catch (error) {
      expect(error).toBeInstanceOf(ImageError);
      expect(allowed.has((error as ImageError).code)).toBe(true);
    }
  };

  it(
    'only ever returns a header or an unsupported, damaged or animated ImageError',
    () => {
      fc.assert(fc.property(fc.uint8Array({ maxLength: 200 }), assertHeaderOrAllowedError), { numRuns: 2000 });
    },
    PROPERTY_TIMEOUT_MS,
  );

  it(
    'holds for mutated and cut real files of every format',
    () => {
      const seeds = [
        imagemagick(['-size', '16x8', 'gradient:'], 'PNG32:s.png'),
        imagemagick(['-size', '16x8', 'gradient:'], 'JPEG:s.jpg'),
        cwebp(imagemagick(['-size', '16x8', 'gradient:'], 'PNG24:s.png'), ['-q', '50']),
        vp8x(0x10, 16, 8),
        vp8l(0x2f, 16, 8),
      ];
      const mutated = fc
        .tuple(
          fc.constantFrom(...seeds),
          fc.array(fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 })), { maxLength: 8 }),
          fc.nat(),
        )
        .map(([seed, edits, cut]) => {
          const bytes = seed.slice(0, seed.length === 0 ? 0 : cut % (seed.length + 1));
          for (const [position, value] of edits) if (bytes.length > 0) bytes[position % bytes.length] = value;
          return bytes;
        });
      fc.assert(fc.property(mutated, assertHeaderOrAllowedError), { numRuns: 3000 });
    },
    PROPERTY_TIMEOUT_MS,
  );
});
