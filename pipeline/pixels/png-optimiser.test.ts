import { deflateSync } from 'node:zlib';
import { beforeAll, describe, expect, it } from 'vitest';
import { insertAfterIhdr, listPngChunks, pngChunk } from '../testing/png-chunks';
import { imagemagick } from '../testing/real-encoders';
import type { ModuleBuild } from '../wasm/module-build';
import { loadModuleInNode } from '../wasm/testing/node-module';
import { loadPhoto, photoPath } from '../webp/testing/photos';
import type { PixelToolsModule } from './pixel-tools-module';
import { canvasLikePng, decodeToRgba, drawn, optipng, withImageMagick, type Rgba } from './testing/images';

const BUILDS: ModuleBuild[] = ['plain', 'simd'];
const modules = new Map<ModuleBuild, PixelToolsModule>();

beforeAll(async () => {
  for (const build of BUILDS)
    modules.set(build, await loadModuleInNode<PixelToolsModule>('build/pixels', 'pixels', build));
});

function optimise(build: ModuleBuild, png: Uint8Array): Uint8Array | undefined {
  const tools = modules.get(build);
  if (!tools) throw new Error(`build ${build} not loaded`);
  return tools.optimisePng(png.slice());
}

// The colour type and bit depth of a PNG's header, and its chunks' tags.
function structure(png: Uint8Array): { colourType: number; depth: number; chunks: string[] } {
  return { depth: png[24] ?? -1, colourType: png[25] ?? -1, chunks: listPngChunks(png).map((chunk) => chunk.tag) };
}

function fiveColours(): Rgba {
  const colours = [
    [255, 0, 0],
    [0, 128, 0],
    [0, 0, 255],
    [240, 240, 240],
    [20, 20, 20],
  ] as const;
  return drawn(300, 200, (x, y) => {
    const [r, g, b] = colours[(Math.floor(x / 37) + Math.floor(y / 23)) % colours.length] ?? colours[0];
    return [r, g, b, 255];
  });
}

function fourGreys(): Rgba {
  return drawn(256, 64, (x) => {
    const level = Math.floor(x / 64) * 85;
    return [level, level, level, 255];
  });
}

// A photo whose alpha runs from 0 at the left to nearly 255 at the right.
function fadingPhoto(): Rgba {
  const faded = photo('nature/Dune.jpg', 400);
  for (let i = 0; i < faded.data.length; i += 4)
    faded.data[i + 3] = Math.floor((((i / 4) % faded.width) * 255) / faded.width);
  return faded;
}

// A photo whose top-left 80 × 50 pixels are fully transparent, as a canvas gives them: 0, 0, 0, 0.
function photoWithTransparentCorner(): Rgba {
  const cut = photo('nature/Dune.jpg', 400);
  for (let y = 0; y < 50; y += 1) cut.data.fill(0, y * cut.width * 4, (y * cut.width + 80) * 4);
  return cut;
}

// The same with a few opaque black pixels, the transparent pixels' colour, which then cannot be the colour key.
function photoWithTransparentCornerAndBlack(): Rgba {
  const cut = photoWithTransparentCorner();
  cut.data.set([0, 0, 0, 255, 0, 0, 0, 255], cut.data.length - 8);
  return cut;
}

const photo = (name: string, edge: number): Rgba => {
  const { width, height, rgba } = loadPhoto(name, edge);
  return { width, height, data: rgba };
};
const fromFile = (path: string, args: string[] = []) => decodeToRgba(imagemagick([path, ...args], 'PNG32:out.png'));
const TRANSPARENT: [number, number, number, number] = [0, 0, 0, 0];

// Pixels as a canvas gives them, where a fully transparent pixel is 0, 0, 0, 0.
const CASES: [string, () => Rgba, { colourType: number; depth: number; transparency: boolean }][] = [
  ['an opaque photo as RGB', () => photo('nature/Dune.jpg', 800), { colourType: 2, depth: 8, transparency: false }],
  [
    'flat opaque art of more than 256 colours as RGB',
    () => fromFile(photoPath('desktop/Ubuntu-Mate-Dark-no-logo.png'), ['-crop', '600x400+0+0']),
    { colourType: 2, depth: 8, transparency: false },
  ],
  ['opaque art of 5 colours as a palette of 4 bits', fiveColours, { colourType: 3, depth: 4, transparency: false }],
  [
    'a grey photo as grey',
    () => decodeToRgba(withImageMagick(photo('nature/Dune.jpg', 640), ['-colorspace', 'gray'], 'PNG32:out.png')),
    { colourType: 0, depth: 8, transparency: false },
  ],
  ['four greys as grey of 2 bits', fourGreys, { colourType: 0, depth: 2, transparency: false }],
  [
    'art of few colours, some half transparent, as a palette with its transparency',
    () => drawn(200, 100, (x, y) => (x < 50 ? TRANSPARENT : y < 50 ? [255, 0, 0, 128] : [0, 0, 255, 255])),
    { colourType: 3, depth: 2, transparency: true },
  ],
  ['a photo that fades out as RGBA', fadingPhoto, { colourType: 6, depth: 8, transparency: false }],
  [
    'a photo with a transparent corner as RGB with a colour key',
    photoWithTransparentCorner,
    { colourType: 2, depth: 8, transparency: true },
  ],
  [
    'a photo with a transparent corner and black in it as RGBA',
    photoWithTransparentCornerAndBlack,
    { colourType: 6, depth: 8, transparency: false },
  ],
];

// Each case's canvas-like file and the size optipng makes of it, made once for both builds.
const references = new Map<string, { png: Uint8Array; optipngSize: number }>();
function reference(name: string, pixels: () => Rgba) {
  let found = references.get(name);
  if (!found) {
    const png = canvasLikePng(pixels());
    found = { png, optipngSize: optipng(png).length };
    references.set(name, found);
  }
  return found;
}

describe.each(BUILDS)('the %s build writes again', (build) => {
  it.each(CASES)('%s, with exactly its pixels, within 5 percent of optipng -o2', (name, pixels, expected) => {
    const { png, optipngSize } = reference(name, pixels);
    const optimised = optimise(build, png);
    if (!optimised) throw new Error('the optimiser gave nothing');
    expect(decodeToRgba(optimised)).toEqual(decodeToRgba(png));
    const { colourType, depth, chunks } = structure(optimised);
    expect({ colourType, depth, transparency: chunks.includes('tRNS') }).toEqual(expected);
    expect(chunks.filter((tag) => !['IHDR', 'PLTE', 'tRNS', 'IDAT', 'IEND'].includes(tag))).toEqual([]);
    expect(optimised.length).toBeLessThan(png.length);
    expect(optimised.length / optipngSize).toBeLessThanOrEqual(1.05);
  });

  it('keeps what says how to show the pixels, and nothing else the file carried', () => {
    // ImageMagick writes gamma and chromaticities, a background colour, text and times.
    const png = withImageMagick(photo('nature/Dune.jpg', 200), ['-define', 'png:compression-level=0'], 'PNG32:out.png');
    expect(structure(png).chunks).toEqual(expect.arrayContaining(['gAMA', 'cHRM', 'bKGD', 'tEXt']));
    const optimised = optimise(build, png);
    expect(optimised && structure(optimised).chunks).toEqual(['IHDR', 'gAMA', 'cHRM', 'IDAT', 'IEND']);
  });

  it('never makes a grey image of one that carries a colour profile, which must then be a grey one', () => {
    const grey = drawn(64, 64, (x) => [x * 4, x * 4, x * 4, 255]);
    const profile = pngChunk(
      'iCCP',
      Uint8Array.from([...Buffer.from('an RGB profile\0\0'), ...deflateSync(Buffer.alloc(600, 7))]),
    );
    const optimised = optimise(build, insertAfterIhdr(canvasLikePng(grey), profile));
    // 64 greys: a palette, where without the profile they would be grey.
    expect(optimised && structure(optimised)).toMatchObject({
      colourType: 3,
      chunks: ['IHDR', 'iCCP', 'PLTE', 'IDAT', 'IEND'],
    });
  });

  it.each([
    ['an interlaced PNG', () => withImageMagick(photo('nature/Dune.jpg', 100), ['-interlace', 'PNG'], 'PNG32:out.png')],
    ['a PNG of 16 bits', () => withImageMagick(photo('nature/Dune.jpg', 100), ['-depth', '16'], 'PNG64:out.png')],
    [
      'a palette PNG',
      () =>
        withImageMagick(
          drawn(10, 10, () => [9, 9, 9, 255]),
          [],
          'PNG8:out.png',
        ),
    ],
    ['a JPEG', () => withImageMagick(photo('nature/Dune.jpg', 100), [], 'JPEG:out.jpg')],
    ['a PNG cut off in its image data', () => canvasLikePng(photo('nature/Dune.jpg', 100)).subarray(0, 5000)],
    ['a PNG that is already as small', () => optipng(canvasLikePng(drawn(64, 64, () => [1, 2, 3, 255])))],
  ])('nothing for %s', (_, file) => {
    expect(optimise(build, file())).toBeUndefined();
  });
});

// While the canvas encodes a PNG, the worker writes the pixels it was given; the canvas's file still decides.
describe.each(BUILDS)("the %s build, with the pixels written ahead of the canvas's PNG", (build) => {
  const tools = () => {
    const found = modules.get(build);
    if (!found) throw new Error(`build ${build} not loaded`);
    return found;
  };

  it("gives for a canvas's PNG of those very pixels the file it writes from the PNG alone", () => {
    const pixels = photo('nature/Dune.jpg', 300);
    const png = canvasLikePng(pixels);
    expect(tools().writeAhead(pixels.data.slice(), pixels.width, pixels.height)).toBe(true);
    const fromAhead = tools().optimisePng(png.slice());
    expect(fromAhead).toBeDefined();
    expect(fromAhead).toEqual(tools().optimisePng(png.slice()));
  });

  it("writes the canvas's own pixels where they are not those written ahead, as a canvas's premultiplied store may make them", () => {
    const written = fadingPhoto();
    const onCanvas = fadingPhoto();
    onCanvas.data[3] = 1;
    onCanvas.data[0] = (onCanvas.data[0] ?? 0) ^ 1;
    const png = canvasLikePng(onCanvas);
    tools().writeAhead(written.data.slice(), written.width, written.height);
    const optimised = tools().optimisePng(png.slice());
    if (!optimised) throw new Error('the optimiser gave nothing');
    expect(decodeToRgba(optimised)).toEqual(decodeToRgba(png));
  });

  it("keeps the canvas's colour profile with what it wrote ahead, and makes no grey image of it", () => {
    const grey = drawn(64, 64, (x) => [x * 4, x * 4, x * 4, 255]);
    const profile = pngChunk(
      'iCCP',
      Uint8Array.from([...Buffer.from('an RGB profile\0\0'), ...deflateSync(Buffer.alloc(600, 7))]),
    );
    tools().writeAhead(grey.data.slice(), 64, 64);
    const optimised = tools().optimisePng(insertAfterIhdr(canvasLikePng(grey), profile));
    expect(optimised && structure(optimised)).toMatchObject({
      colourType: 3,
      chunks: ['IHDR', 'iCCP', 'PLTE', 'IDAT', 'IEND'],
    });
  });
});
