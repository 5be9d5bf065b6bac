// Encode time per megapixel of the WebP module's SIMD and plain builds, in Node and in a Chromium worker,
// divided by native libwebp (Debian's cwebp) on the same pixels in the same run. Goal: SIMD ≤ 1.3× native.
// Then the studio's own worker, as a convert run uses it, in Chromium and in the desktop shell, on the same photos
// fitted within 1920 pixels as the batch converts them, against cwebp on those pixels. Goal in the shell: ≤ 1.2×.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callPage, openHarnessAt, serveFixture } from '../testkit/browser/page';
import type { WorkerTimes } from '../testkit/in-page/webp-worker-timing';
import { openShellPage } from './batch-pages';
import { median } from './measure';
import { startHarnessServer } from '../testkit/browser/server';
import type { ModuleBuild } from '../pipeline/wasm/module-build';
import type { WebpEncoderModule } from '../pipeline/webp/encoder-module';
import { webpOptions } from '../pipeline/webp/encoder-options';
import { loadWebpEncoderInNode } from '../pipeline/webp/testing/native';
import { loadPhoto, type Photo } from '../pipeline/webp/testing/photos';

const PHOTOS = ['nature/Dune.jpg', 'nature/TwoWings.jpg', 'abstract/Elephants_3840x2160.jpg'];
const QUALITY = 82;
const REPEATS = 3;
const BUILDS: ModuleBuild[] = ['simd', 'plain'];
const STUDIO_EDGE = 1920;
// Encodes of the same pixels by one worker session: the first loads the module, the median of the rest counts.
const SESSION_ENCODES = 6;

const megapixels = (photo: Photo) => (photo.width * photo.height) / 1e6;

// cwebp's own timing (-v) of reading the PAM into a picture plus encoding it, the best of REPEATS runs: the
// module's encode call likewise converts the RGBA into a picture and encodes it.
function nativeMs(photo: Photo): number {
  const folder = mkdtempSync(join(tmpdir(), 'tessmora-bench-'));
  try {
    writeFileSync(join(folder, 'in.pam'), photo.pam);
    let best = Infinity;
    for (let i = 0; i < REPEATS; i += 1) {
      const { stderr } = spawnSync(
        'cwebp',
        ['-v', '-q', String(QUALITY), '-m', '4', join(folder, 'in.pam'), '-o', join(folder, 'out.webp')],
        {
          encoding: 'utf8',
        },
      );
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
const nodeEncoders = new Map<ModuleBuild, WebpEncoderModule>();

async function nodeMs(build: ModuleBuild, photo: Photo): Promise<number> {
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

type SessionTimer = (photo: Photo) => Promise<WorkerTimes>;

// One dev server and one Chromium for all worker timings; the page module starts a worker per measurement.
async function withChromium<T>(
  use: (time: (photo: Photo, build: ModuleBuild) => Promise<number>, timeSession: SessionTimer) => Promise<T>,
): Promise<T> {
  const server = await startHarnessServer();
  const session = await openHarnessAt(server.origin);
  const call = <R>(module: string, name: string, ...args: unknown[]) =>
    callPage<R>(session.page, module, name, ...args);
  try {
    return await use(
      async (photo, build) => {
        const url = await serveFixture(session.page, `${photo.name}.rgba`, photo.rgba);
        return call<number>(
          '/bench/webp-encode.page.ts',
          'timeInWorker',
          url,
          photo.width,
          photo.height,
          build,
          QUALITY,
          REPEATS,
        );
      },
      async (photo) => {
        const url = await serveFixture(session.page, `${photo.name}@${photo.width}.rgba`, photo.rgba);
        await call('/testkit/in-page/webp-worker-timing.ts', 'fetchPixels', url);
        return call<WorkerTimes>(
          '/testkit/in-page/webp-worker-timing.ts',
          'timeWorker',
          photo.width,
          photo.height,
          QUALITY,
          SESSION_ENCODES,
        );
      },
    );
  } finally {
    await session.close();
    await server.close();
  }
}

// The shell's test build, whose page hosts the same timing module.
async function withShell<T>(use: (timeSession: SessionTimer) => Promise<T>): Promise<T> {
  const page = await openShellPage();
  try {
    return await use(async (photo) => {
      await page.call('receivePixels', Buffer.from(photo.rgba).toString('base64'));
      return page.call<WorkerTimes>('timeWorker', photo.width, photo.height, QUALITY, SESSION_ENCODES);
    });
  } finally {
    await page.close();
  }
}

// cwebp's best of REPEATS right before and right after the worker's session, so that the load the session met is
// the load its reference met.
async function besideNative(photo: Photo, time: SessionTimer): Promise<{ times: WorkerTimes; native: number }> {
  const before = nativeMs(photo);
  const times = await time(photo);
  return { times, native: (before + nativeMs(photo)) / 2 };
}

function sessionRow(engine: string, { times, native }: { times: WorkerTimes; native: number }): string {
  const later = median(times.later);
  return (
    `${engine} (${times.build} build): cwebp ${native.toFixed(0)} ms, first ${times.first.toFixed(0)} ms ` +
    `(${(times.first / native).toFixed(2)}×), later median ${later.toFixed(0)} ms (${(later / native).toFixed(2)}×)`
  );
}

const photos = PHOTOS.map((name) => loadPhoto(name));
const studioPhotos = PHOTOS.map((name) => loadPhoto(name, STUDIO_EDGE));
const rows: string[] = [];
const sessionRows = new Map<Photo, string[]>(studioPhotos.map((photo) => [photo, []]));
await withChromium(async (timeInChromium, timeSession) => {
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
  for (const photo of studioPhotos)
    sessionRows.get(photo)?.push(sessionRow('Chromium', await besideNative(photo, timeSession)));
});
await withShell(async (timeSession) => {
  for (const photo of studioPhotos)
    sessionRows.get(photo)?.push(sessionRow('shell', await besideNative(photo, timeSession)));
});
for (const row of rows) console.log(row);
console.log('(ratios are module time per megapixel ÷ native cwebp time per megapixel; goal: SIMD ≤ 1.3×)');
for (const [photo, cells] of sessionRows) {
  console.log(
    `The studio's WebP worker, ${SESSION_ENCODES} encodes in one session, ${photo.name} ${photo.width} × ${photo.height}: ` +
      cells.join('; '),
  );
}
console.log(
  "(request to reply, transfers included, ÷ cwebp's read and encode of the same pixels in the same run; goal in the shell: later median ≤ 1.2×)",
);
