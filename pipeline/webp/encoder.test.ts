import { beforeAll, describe, expect, it } from 'vitest';
import type { ModuleBuild } from '../wasm/module-build';
import type { WebpEncoderModule } from './encoder-module';
import { WEBP_DEFAULT_OPTIONS, webpOptions } from './encoder-options';
import { loadPhoto, readPamHeader, TEST_PHOTOS, type Photo } from './testing/photos';
import { cwebp, dwebpToPam, loadWebpEncoderInNode, nativeEncoderVersion } from './testing/native';

// cwebp's flags for every option that differs from nothing: together with libwebp's defaults they give cwebp
// the same record as the program's option table.
const CWEBP_TABLE_FLAGS = [
  '-m',
  '4',
  '-sns',
  '50',
  '-f',
  '60',
  '-sharpness',
  '0',
  '-strong',
  '-segments',
  '4',
  '-pass',
  '1',
  '-partition_limit',
  '0',
  '-pre',
  '0',
  '-alpha_method',
  '1',
  '-alpha_filter',
  'fast',
  '-alpha_q',
  '100',
];
const QUALITIES = [1, 82, 100];
const BUILDS: ModuleBuild[] = ['plain', 'simd'];

const photos = new Map<string, Photo>();
const encoders = new Map<ModuleBuild, WebpEncoderModule>();
const nativeResults = new Map<string, Uint8Array>();

beforeAll(async () => {
  for (const name of TEST_PHOTOS) photos.set(name, loadPhoto(name));
  for (const build of BUILDS) encoders.set(build, await loadWebpEncoderInNode(build));
});

function photo(name: string): Photo {
  const found = photos.get(name);
  if (!found) throw new Error(`photo ${name} not loaded`);
  return found;
}

function encoder(build: ModuleBuild): WebpEncoderModule {
  const found = encoders.get(build);
  if (!found) throw new Error(`build ${build} not loaded`);
  return found;
}

function nativeWebp(name: string, quality: number): Uint8Array {
  const key = `${name}@${quality}`;
  let result = nativeResults.get(key);
  if (!result) {
    result = cwebp(photo(name).pam, ['-q', String(quality), ...CWEBP_TABLE_FLAGS]);
    nativeResults.set(key, result);
  }
  return result;
}

const cases = BUILDS.flatMap((build) =>
  TEST_PHOTOS.flatMap((name) => QUALITIES.map((quality) => [build, name, quality] as const)),
);

describe('the WebP encoder module', () => {
  it.each(cases)('%s build encodes %s at quality %i byte for byte as native cwebp', (build, name, quality) => {
    const source = photo(name);
    const encoded = encoder(build).encode(source.rgba, source.width, source.height, webpOptions(quality));
    expect(encoded).toBeInstanceOf(Uint8Array);
    const bytes = encoded as Uint8Array;
    expect(bytes.length).toBe(nativeWebp(name, quality).length);
    expect(Buffer.compare(bytes, nativeWebp(name, quality))).toBe(0);
    const decoded = readPamHeader(dwebpToPam(bytes));
    expect([decoded.width, decoded.height]).toEqual([source.width, source.height]);
  });

  it.each(BUILDS)('%s build reports the linked libwebp encoder version', (build) => {
    expect(encoder(build).version()).toBe(nativeEncoderVersion());
  });

  const small = { width: 3, height: 2, rgba: new Uint8Array(3 * 2 * 4).fill(200) };
  it.each([
    ['a method out of range', small, { ...WEBP_DEFAULT_OPTIONS, method: 7 }],
    ['a quality above 100', small, { ...WEBP_DEFAULT_OPTIONS, quality: 101 }],
    ['fewer bytes than width × height × 4', { ...small, rgba: small.rgba.subarray(1) }, WEBP_DEFAULT_OPTIONS],
    [
      'a side above 16,383 pixels',
      { width: 16_384, height: 1, rgba: new Uint8Array(16_384 * 4) },
      WEBP_DEFAULT_OPTIONS,
    ],
  ])('answers nothing for %s', (_, image, options) => {
    for (const build of BUILDS) {
      expect(encoder(build).encode(image.rgba, image.width, image.height, options)).toBeUndefined();
    }
  });
});
