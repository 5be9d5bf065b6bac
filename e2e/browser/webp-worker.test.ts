import type { Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadPhoto, readPamHeader, type Photo } from '../../pipeline/webp/testing/photos';
import { cwebp, dwebpToPam } from '../../pipeline/webp/testing/native';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type { WorkerKind, WorkerOutcome } from './webp-worker.page';

const PAGE = '/e2e/browser/webp-worker.page.ts';
let session: ChromiumSession;
let photo: Photo;
let pixelsUrl: string;

beforeAll(async () => {
  photo = loadPhoto('abstract/Arc-Colors-Transparent-Wallpaper.png');
  session = await openHarness();
  pixelsUrl = await serveFixture(session.page, 'arc.rgba', photo.rgba);
});

afterAll(async () => {
  await session?.close();
});

function encode(quality: number, kind: WorkerKind): Promise<WorkerOutcome> {
  return callPage<WorkerOutcome>(
    session.page,
    PAGE,
    'encodeInWorker',
    pixelsUrl,
    photo.width,
    photo.height,
    quality,
    kind,
  );
}

describe('encodeWebpInWorker in Chromium', () => {
  it('chooses the SIMD build, since Chromium validates the probe', async () => {
    expect(await callPage<string>(session.page, PAGE, 'chosenBuild')).toBe('simd');
  });

  it.each([1, 82, 100])('encodes real pixels with alpha at quality %i as native cwebp does', async (quality) => {
    const outcome = await encode(quality, 'real');
    expect(outcome).toMatchObject({
      ok: true,
      type: 'image/webp',
      pixelBufferTransferred: true,
      terminated: 1,
      replyReleased: true,
    });
    if (!outcome.ok) return;
    const bytes = new Uint8Array(Buffer.from(outcome.bytes, 'base64'));
    expect(Buffer.compare(bytes, cwebp(photo.pam, ['-q', String(quality), '-m', '4']))).toBe(0);
    const decoded = readPamHeader(dwebpToPam(bytes));
    expect([decoded.width, decoded.height]).toEqual([photo.width, photo.height]);
  });

  // Only the module fetch: in the dev server the worker's own imports of the module URLs also end in .wasm?….
  const moduleFetch = (url: URL) => url.pathname.endsWith('.wasm') && url.search === '';

  it('compiles the module once for the page: later workers instantiate it without fetching it', async () => {
    // A fresh page holds no module yet.
    await session.page.reload();
    const fetched: string[] = [];
    const countModules = (route: Route) => {
      fetched.push(route.request().url());
      return route.continue();
    };
    await session.context.route(moduleFetch, countModules);
    try {
      for (let run = 0; run < 3; run += 1) expect(await encode(82, 'real')).toMatchObject({ ok: true, terminated: 1 });
    } finally {
      await session.context.unroute(moduleFetch, countModules);
    }
    expect(fetched).toHaveLength(1);
  });

  it('answers webpEncode, not webpStart, when the module cannot be fetched, and compiles anew for the next worker', async () => {
    await session.page.reload();
    const blockModules = (route: Route) => route.abort();
    await session.context.route(moduleFetch, blockModules);
    try {
      expect(await encode(82, 'real')).toEqual({
        ok: false,
        error: 'ImageError:webpEncode',
        pixelBufferTransferred: true,
        terminated: 1,
      });
    } finally {
      await session.context.unroute(moduleFetch, blockModules);
    }
    expect(await encode(82, 'real')).toMatchObject({ ok: true, type: 'image/webp' });
  });

  it.each<[WorkerKind, string]>([
    ['missingScript', 'ImageError:webpStart'],
    ['answersNull', 'ImageError:webpEncode'],
    ['messageError', 'ImageError:webpResponse'],
  ])('fails a worker of kind %s with %s and terminates it', async (kind, error) => {
    expect(await encode(82, kind)).toEqual({ ok: false, error, pixelBufferTransferred: true, terminated: 1 });
  });

  it('transfers its reply to the page rather than copying it, and releases the pixels before it replies', async () => {
    expect(await callPage(session.page, PAGE, 'replyTransfer', pixelsUrl, photo.width, photo.height)).toEqual({
      replyIsBytes: true,
      replyDetached: true,
      pixelsReleased: true,
    });
  });

  it('fails with webpStart when the platform refuses to construct the worker', async () => {
    expect(await encode(82, 'refusedByPlatform')).toEqual({
      ok: false,
      error: 'ImageError:webpStart',
      pixelBufferTransferred: false,
      terminated: 0,
    });
  });
});
