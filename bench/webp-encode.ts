// Encode time per megapixel of the WebP module's SIMD and plain builds, in Node and in a Chromium worker,
// divided by native libwebp (Debian's cwebp) on the same pixels in the same run. Goal: SIMD ≤ 1.3× native.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callPage, openHarnessAt, serveFixture } from '../testkit/browser/page';
import { startHarnessServer } from '../testkit/browser/server';
import type { WebpBuild, WebpEncoderModule } from '../pipeline/webp/encoder-module';
import { webpOptions } from '../pipeline/webp/encoder-options';
import { loadWebpEncoderInNode } from '../pipeline/webp/testing/native';
import { loadPhoto, type Photo } from '../pipeline/webp/testing/photos';

const PHOTOS = ['nature/Dune.jpg', 'nature/TwoWings.jpg', 'abstract/Elephants_3840x2160.jpg'];
const QUALITY = 82;
const REPEATS = 3;
const BUILDS: WebpBuild[] = ['simd', 'plain'];

const megapixels = (photo: Photo) => (photo.width * photo.height) / 1e6;

// cwebp's own timing (-v) of reading the PAM into a picture plus encoding it, the best of REPEATS runs: the
// module's encode call likewise converts the RGBA into a picture and encodes it.
function nativeMs(photo: Photo): number {
  const folder = mkdtempSync(join(tmpdir(), 'tessmora-bench-'));
  try {
    writeFileSync(join(folder, 'in.pam'), photo.pam);
    let best = Infinity;
    for (let i = 0; i < REPEATS; i += 1) {
      const { stderr } = spawnSync('cwebp', ['-v', '-q', String(QUALITY), '-m', '4', join(folder, 'in.pam'), '-o', join(folder, 'out.webp')], {
        encoding: 'utf8',
      });
      const seconds = (label: string) => Number(new RegExp(`Time to ${label}: ([0-9.]+)s`).exec(stderr)?.[1]);
      const total = (seconds('read input') + seconds('encode picture')) * 1000;
      if (!Number.isFinite(total)) throw new Error(`cwebp printed no timing:\n${stderr}`);
      best = Math.min(best, total);
    }
    return best;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Each build is instantiated once and warmed up on the first photo, so that tiering up does not count.
const nodeEncoders = new Map<WebpBuild, WebpEncoderModule>();

async function nodeMs(build: WebpBuild, photo: Photo): Promise<number> {
  let encoder = nodeEncoders.get(build);
  if (!encoder) {
    encoder = await loadWebpEncoderInNode(build);
    encoder.encode(photo.rgba, photo.width, photo.height, webpOptions(QUALITY));
    nodeEncoders.set(build, encoder);
  }
  let best = Infinity;
  for (let i = 0; i < REPEATS; i += 1) {
    const start = performance.now();
    const encoded = encoder.encode(photo.rgba, photo.width, photo.height, webpOptions(QUALITY));
    best = Math.min(best, performance.now() - start);
    if (!encoded) throw new Error(`the ${build} build refused ${photo.name}`);
  }
  return best;
}

// One dev server and one Chromium for all worker timings; the page module starts a worker per measurement.
async function withChromium<T>(use: (time: (photo: Photo, build: WebpBuild) => Promise<number>) => Promise<T>): Promise<T> {
  const server = await startHarnessServer();
  const session = await openHarnessAt(server.origin);
  try {
    return await use(async (photo, build) => {
      const url = await serveFixture(session.page, `${photo.name}.rgba`, photo.rgba);
      return callPage<number>(session.page, '/bench/webp-encode.page.ts', 'timeInWorker', url, photo.width, photo.height, build, QUALITY, REPEATS);
    });
  } finally {
    await session.close();
    await server.close();
  }
}

const photos = PHOTOS.map(loadPhoto);
const rows: string[] = [];
await withChromium(async (timeInChromium) => {
  for (const photo of photos) {
    const native = nativeMs(photo) / megapixels(photo);
    const ratios: string[] = [];
    for (const build of BUILDS) {
      const inNode = (await nodeMs(build, photo)) / megapixels(photo);
      const inChromium = (await timeInChromium(photo, build)) / megapixels(photo);
      ratios.push(`${build} Node ${(inNode / native).toFixed(2)}×, Chromium ${(inChromium / native).toFixed(2)}×`);
    }
    rows.push(
      `WebP encode q${QUALITY} m4, ${photo.name} ${photo.width} × ${photo.height} (${megapixels(photo).toFixed(2)} MP): ` +
        `native ${native.toFixed(1)} ms/MP; ${ratios.join('; ')}`,
    );
  }
});
for (const row of rows) console.log(row);
console.log('(ratios are module time per megapixel ÷ native cwebp time per megapixel; goal: SIMD ≤ 1.3×)');
