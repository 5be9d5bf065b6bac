import { beforeAll, describe, expect, it } from 'vitest';
import type { ModuleBuild } from '../wasm/module-build';
import { loadModuleInNode } from '../wasm/testing/node-module';
import { loadPhoto } from '../webp/testing/photos';
import type { PixelToolsModule } from './pixel-tools-module';
import { checkerboard, drawn, lanczosReference, withImageMagick, zonePlate, type Rgba } from './testing/images';
import { greyLevels, psnr } from './testing/measures';

const BUILDS: ModuleBuild[] = ['plain', 'simd'];
const modules = new Map<ModuleBuild, PixelToolsModule>();

beforeAll(async () => {
  for (const build of BUILDS) modules.set(build, await loadModuleInNode<PixelToolsModule>('build/pixels', 'pixels', build));
});

function reduce(build: ModuleBuild, pixels: Rgba, width: number, height: number, whiteMatte = false): Rgba {
  const tools = modules.get(build);
  if (!tools) throw new Error(`build ${build} not loaded`);
  const data = tools.reduce(pixels.data.slice(), pixels.width, pixels.height, width, height, whiteMatte);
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
    const flattened = withImageMagick(source, ['-background', 'white', '-flatten', '-filter', 'Lanczos', '-resize', '50x25!'], 'RGBA:out.rgba');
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
    expect(modules.get(build)?.reduce(new Uint8Array(bytes), width, height, toWidth, toHeight, false)).toBeUndefined();
  });
});

it('both builds give the same pixels, so that every engine writes the same result', () => {
  const source = zonePlate(600);
  expect(reduce('simd', source, 123, 123).data).toEqual(reduce('plain', source, 123, 123).data);
});
