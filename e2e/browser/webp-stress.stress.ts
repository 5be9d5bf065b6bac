import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { OutputSettings } from '../../pipeline/convert';
import { cwebp } from '../../pipeline/webp/testing/native';
import type { StressOutcome } from '../desktop/pages/stress';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { readPhotoList, STRESS_PHOTOS, type ListedPhoto } from '../../testkit/photo-list';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';

// The desktop WebP stress (e2e/desktop/stress_webp.py) in Chromium, run by `make stress`: every conversion through
// the worker must stay byte-identical to native cwebp on the pixels the worker got.
const PAGE = '/e2e/browser/webp-stress.page.ts';
const SETTINGS: OutputSettings = { format: 'webp', quality: 82, maxEdge: 1920 };
// Two whole runs of RUN_LENGTH, as in the shell; stress_webp.py says why that many.
const REPEATS = 48;
const RUN_LENGTH = 24;
const REPEATED_PHOTO = 'usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg';

let session: ChromiumSession;

beforeAll(async () => {
  session = await openHarness();
});

afterAll(async () => {
  await session?.close();
});

async function keep(photo: ListedPhoto): Promise<void> {
  const url = await serveFixture(session.page, photo.path, readFileSync(photo.file));
  await callPage(session.page, PAGE, 'keepPhoto', photo.path, url, photo.name, photo.type, photo.width, photo.height);
}

function convert(path: string, wantPixels: boolean): Promise<StressOutcome> {
  return callPage<StressOutcome>(session.page, PAGE, 'convertKept', path, SETTINGS, wantPixels);
}

function nativeWebp(outcome: StressOutcome & { ok: true }): Buffer {
  const header = `P7\nWIDTH ${outcome.width}\nHEIGHT ${outcome.height}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`;
  const pam = Buffer.concat([Buffer.from(header, 'latin1'), Buffer.from(outcome.pixels ?? '', 'base64')]);
  return Buffer.from(cwebp(pam, ['-q', String(SETTINGS.quality), '-m', '4']));
}

describe('the WebP stress in Chromium', () => {
  it(`converts the same photo ${REPEATS} times, every time as native cwebp does`, async () => {
    const photo = readPhotoList(STRESS_PHOTOS).find((listed) => listed.path === REPEATED_PHOTO);
    if (!photo) throw new Error(`${REPEATED_PHOTO} is not listed`);
    await keep(photo);
    const faults: string[] = [];
    let native: Buffer | undefined;
    let pixelsHash = '';
    for (let attempt = 0; attempt < REPEATS; attempt += 1) {
      if (attempt % RUN_LENGTH === 0) await callPage(session.page, PAGE, 'startRun');
      const outcome = await convert(photo.path, attempt === 0);
      if (!outcome.ok) faults.push(`${attempt}: ${outcome.error}`);
      else {
        native ??= nativeWebp(outcome);
        pixelsHash ||= outcome.pixelsHash;
        if (outcome.pixelsHash !== pixelsHash) faults.push(`${attempt}: the worker got other pixels`);
        else if (!outcome.pixelsTransferred) faults.push(`${attempt}: the pixel buffer was copied, not transferred`);
        else if (Buffer.compare(Buffer.from(outcome.bytes, 'base64'), native) !== 0)
          faults.push(`${attempt}: bytes differ from native cwebp`);
      }
    }
    await callPage(session.page, PAGE, 'finishRun');
    expect(faults).toEqual([]);
  });

  it('converts a batch of 24 photos of at least 8 MP in one run, each as native cwebp does', async () => {
    const photos = readPhotoList(STRESS_PHOTOS);
    expect(photos).toHaveLength(24);
    const faults: string[] = [];
    await callPage(session.page, PAGE, 'startRun');
    for (const photo of photos) {
      expect(photo.width * photo.height).toBeGreaterThanOrEqual(8_000_000);
      await keep(photo);
      const outcome = await convert(photo.path, true);
      if (!outcome.ok) faults.push(`${photo.path}: ${outcome.error}`);
      else if (Math.max(outcome.width, outcome.height) !== SETTINGS.maxEdge)
        faults.push(`${photo.path}: ${outcome.width} × ${outcome.height}`);
      else if (Buffer.compare(Buffer.from(outcome.bytes, 'base64'), nativeWebp(outcome)) !== 0)
        faults.push(`${photo.path}: bytes differ from native cwebp`);
    }
    await callPage(session.page, PAGE, 'finishRun');
    expect(faults).toEqual([]);
  });
});
