import { beforeAll, describe, expect, it } from 'vitest';
import type { ModuleBuild } from '../wasm/module-build';
import { loadModuleInNode } from '../wasm/testing/node-module';
import { loadPhoto } from '../webp/testing/photos';
import type { PixelToolsModule } from './pixel-tools-module';
import { reductionHalves } from './reduction-parts';
import { checkerboard, drawn, lanczosReference, withImageMagick, zonePlate, type Rgba } from './testing/images';
import { greyLevels, psnr } from './testing/measures';

const BUILDS: ModuleBuild[] = ['plain', 'simd'];
const modules = new Map<ModuleBuild, PixelToolsModule>();

beforeAll(async () => {
  for (const build of BUILDS)
    modules.set(build, await loadModuleInNode<PixelToolsModule>('build/pixels', 'pixels', build));
});

function reduce(build: ModuleBuild, pixels: Rgba, width: number, height: number, whiteMatte = false): Rgba {
  const tools = modules.get(build);
  if (!tools) throw new Error(`build ${build} not loaded`);
  const data = tools.reduce(
    pixels.data.slice(),
    pixels.width,
    pixels.height,
    0,
    pixels.height,
    width,
    height,
    whiteMatte,
    0,
    height,
  );
  if (!data) throw new Error('the module refused the reduction');
  return { width, height, data };
}

// 200 × 100: the left half fully transparent but green underneath, the right half opaque red.
const halfTransparent = () => drawn(200, 100, (x) => (x < 100 ? [0, 255, 0, 0] : [255, 0, 0, 255]));

describe.each(BUILDS)('the %s build reduces', (build) => {
  it('a checkerboard of 3-pixel squares, 4000 × 3000 to 500 × 375, to an even grey', () => {
    const { mean, deviation } = greyLevels(reduce(build, checkerboard(4000, 3000, 3), 500, 375));
    expect(deviation).toBeLessThan(10);
    expect(Math.abs(mean - 127.5)).toBeLessThan(2);
  });

  it.each([
    ['a zone plate', () => zonePlate(1000), 200, 200],
    ['a photo reduced 5 times', () => loadPhoto('nature/LadyBird.jpg'), 512, 320],
    ['a photo reduced by a little', () => loadPhoto('nature/FreshFlower.jpg'), 1599, 1202],
  ] as const)('%s as a Lanczos filter does', (_, source, width, height) => {
    const pixels = source();
    const photo = 'rgba' in pixels ? { width: pixels.width, height: pixels.height, data: pixels.rgba } : pixels;
    if (photo.width < width) throw new Error('the fixture is smaller than its reduction');
    expect(psnr(reduce(build, photo, width, height), lanczosReference(photo, width, height))).toBeGreaterThan(40);
  });

  it('no colour out of transparent pixels, and what is opaque stays so', () => {
    const reduced = reduce(build, halfTransparent(), 50, 25);
    for (let i = 0; i < reduced.data.length; i += 4) {
      const [red = 0, green = 0, , alpha = 0] = reduced.data.subarray(i, i + 4);
      if (alpha > 0) expect([green, red]).toEqual([0, 255]);
    }
    expect(reduced.data.subarray(49 * 4, 50 * 4)).toEqual(new Uint8Array([255, 0, 0, 255]));
    expect(reduced.data.subarray(0, 4)).toEqual(new Uint8Array([0, 0, 0, 0]));
  });

  it('over white for a JPEG, as the reduction of the image flattened onto white', () => {
    const source = halfTransparent();
    const reduced = reduce(build, source, 50, 25, true);
    const flattened = withImageMagick(
      source,
      ['-background', 'white', '-flatten', '-filter', 'Lanczos', '-resize', '50x25!'],
      'RGBA:out.rgba',
    );
    expect(psnr(reduced, { width: 50, height: 25, data: flattened })).toBeGreaterThan(40);
    for (let i = 3; i < reduced.data.length; i += 4) expect(reduced.data[i]).toBe(255);
  });

  it('one side alone when the other keeps its length', () => {
    const line = drawn(8192, 1, (x) => [x % 2 ? 255 : 0, 0, 0, 255]);
    const reduced = reduce(build, line, 112, 1);
    expect(greyLevels(reduced).deviation).toBeLessThan(1);
  });

  it.each([
    ['an enlargement', 10, 10, 20, 10, 400],
    ['pixels of another size than declared', 10, 10, 5, 5, 399],
    ['a side of 0', 10, 10, 0, 5, 400],
  ])('nothing for %s', (_, width, height, toWidth, toHeight, bytes) => {
    expect(
      modules
        .get(build)
        ?.reduce(new Uint8Array(bytes), width, height, 0, height, toWidth, toHeight, false, 0, toHeight),
    ).toBeUndefined();
  });

  it.each([
    ['rows beyond the reduction', 0, 10, 3, 3],
    ['no rows', 0, 10, 0, 0],
    // Target row 4 of 5 draws on source rows from 3 onwards, with 8 and 9 among them.
    ['a band that falls short of the rows the part draws on', 0, 6, 4, 1],
  ])('nothing for %s', (_, bandFirst, bandRows, firstRow, rowCount) => {
    const band = new Uint8Array(10 * bandRows * 4);
    expect(
      modules.get(build)?.reduce(band, 10, 10, bandFirst, bandRows, 5, 5, false, firstRow, rowCount),
    ).toBeUndefined();
  });

  it('parts reduced apart from the bands they draw on, which join into exactly the whole', () => {
    const source = zonePlate(300);
    const whole = reduce(build, source, 70, 61).data;
    const tools = modules.get(build);
    const rows = (first: number, end: number) => source.data.slice(first * 300 * 4, end * 300 * 4);
    // Row 30 draws on source rows up to about 165, row 31 on those from about 140: 3 × 4.9 rows each way of their
    // centres at 150 and 155.
    const top = tools?.reduce(rows(0, 180), 300, 300, 0, 180, 70, 61, false, 0, 31);
    const bottom = tools?.reduce(rows(120, 300), 300, 300, 120, 180, 70, 61, false, 31, 30);
    expect(top && bottom && Uint8Array.from([...top, ...bottom])).toEqual(whole);
  });
});

// The page splits a reduction between two workers, each with the source rows its half draws on.
it.each([
  [300, 61],
  [3000, 1440],
  [3172, 1080],
  [1000, 999],
  [8192, 2],
  [7, 3],
])(
  'halves of a reduction from %i rows to %i, each from its own band, join into exactly the whole',
  (height, toHeight) => {
    const source = drawn(5, height, (x, y) => [(x * 37 + y * 11) % 256, (y * 7) % 256, (x * y) % 256, 255]);
    const whole = reduce('simd', source, 3, toHeight).data;
    const tools = modules.get('simd');
    const joined = reductionHalves(height, toHeight).map(({ firstRow, rowCount, bandFirst, bandEnd }) => {
      const band = source.data.slice(bandFirst * 5 * 4, bandEnd * 5 * 4);
      const part = tools?.reduce(
        band,
        5,
        height,
        bandFirst,
        bandEnd - bandFirst,
        3,
        toHeight,
        false,
        firstRow,
        rowCount,
      );
      if (!part)
        throw new Error(`the module refused rows ${firstRow} + ${rowCount} from the band ${bandFirst}–${bandEnd}`);
      return [...part];
    });
    expect(Uint8Array.from(joined.flat())).toEqual(whole);
  },
);

it('both builds give the same pixels, so that every engine writes the same result', () => {
  const source = zonePlate(600);
  expect(reduce('simd', source, 123, 123).data).toEqual(reduce('plain', source, 123, 123).data);
});
