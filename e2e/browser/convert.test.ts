import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { OutputSettings } from '../../pipeline/convert';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { cutOffImages } from '../cut-off-images';
import { photoPath, readPamHeader } from '../../pipeline/webp/testing/photos';
import { dwebpToPam } from '../../pipeline/webp/testing/native';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type {
  CanvasAnswer,
  CanvasEncoder,
  CanvasScaling,
  ConvertOutcome,
  ConvertRequest,
  RunOutcome,
} from './convert.page';
import {
  canvasLikePng,
  checkerboard,
  decodeToRgba,
  lanczosReference,
  optipng,
  zonePlate,
} from '../../pipeline/pixels/testing/images';
import { greyLevels, psnr } from '../../pipeline/pixels/testing/measures';

const PAGE = '/e2e/browser/convert.page.ts';
let session: ChromiumSession;

// 200 × 100: the left half fully transparent, the right half opaque red.
const HALF_TRANSPARENT = () =>
  imagemagick(['-size', '200x100', 'xc:none', '-fill', 'red', '-draw', 'rectangle 100,0 199,99'], 'PNG32:half.png');
const TRANSPARENT_POINT: [number, number] = [40, 50];
const RED_POINT: [number, number] = [160, 50];

const released = {
  decodedImageReleased: true,
  imageSourcesRemoved: true,
  canvasesShrunk: true,
  fileBytesReleased: true,
  pixelWorkers: expect.objectContaining({ allTerminated: true }),
};

beforeAll(async () => {
  session = await openHarness();
});

afterAll(async () => {
  await session?.close();
});

// The canvas encoder, the points of the result to sample, the pixel tools and the canvas's scaling of a
// conversion; each real unless the test says otherwise.
type ConversionSetup = Partial<Pick<ConvertRequest, 'canvas' | 'samplePoints' | 'pixelTools' | 'scaling'>>;

async function convertFile(
  name: string,
  bytes: Uint8Array,
  type: string,
  size: [number, number],
  settings: OutputSettings,
  { canvas = 'real', samplePoints = [], pixelTools = 'real', scaling = 'real' }: ConversionSetup = {},
): Promise<ConvertOutcome> {
  const key = `${name}-${settings.format}-${settings.quality}-${settings.maxEdge}-${canvas}-${pixelTools}-${scaling}`;
  const url = await serveFixture(session.page, key, bytes);
  const request: ConvertRequest = {
    url,
    name,
    type,
    width: size[0],
    height: size[1],
    settings,
    canvas,
    samplePoints,
    pixelTools,
    scaling,
  };
  return callPage<ConvertOutcome>(session.page, PAGE, 'convert', request);
}

// A request to convert the half-transparent image, served under `key`, for a conversion run.
async function halfTransparentRequest(
  key: string,
  settings: OutputSettings,
  canvas: CanvasEncoder,
): Promise<ConvertRequest> {
  const url = await serveFixture(session.page, key, HALF_TRANSPARENT());
  return { url, name: 'half.png', type: 'image/png', width: 200, height: 100, settings, canvas, samplePoints: [] };
}

function expectClose(actual: number[] | undefined, expected: readonly number[], tolerance: number): void {
  expect(actual).toHaveLength(expected.length);
  actual?.forEach((value, i) => expect(Math.abs(value - (expected[i] ?? 0))).toBeLessThanOrEqual(tolerance));
}

describe('convertImage in Chromium', () => {
  it.each([
    ['jpeg', 'image/jpeg', 'half-tessmora.jpg', [255, 255, 255, 255]],
    ['png', 'image/png', 'half-tessmora.png', [0, 0, 0, 0]],
    ['webp', 'image/webp', 'half-tessmora.webp', [0, 0, 0, 0]],
  ] as const)('converts a PNG with transparent areas to %s', async (format, type, name, transparentArea) => {
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format, quality: 90, maxEdge: null },
      { samplePoints: [TRANSPARENT_POINT, RED_POINT] },
    );
    expect(outcome).toMatchObject({
      ok: true,
      width: 200,
      height: 100,
      type,
      name,
      observed: { ...released, workersStarted: 0 },
    });
    if (!outcome.ok) return;
    expect(outcome.decoded).toMatchObject({ width: 200, height: 100 });
    // Lossy encoders move colours a little; the alpha of transparent areas must stay exactly 0 or 255.
    expectClose(outcome.decoded.samples[0], transparentArea, 4);
    expect(outcome.decoded.samples[0]?.[3]).toBe(transparentArea[3]);
    expectClose(outcome.decoded.samples[1], [255, 0, 0, 255], 8);
  });

  it.each([
    ['4000 × 3000 within 1920', [4000, 3000], 1920, [1920, 1440]],
    ['1200 × 800 within 1920, never enlarged', [1200, 800], 1920, [1200, 800]],
    ['1200 × 800 with no edge', [1200, 800], null, [1200, 800]],
  ] as const)('sizes %s', async (_, [width, height], maxEdge, [outWidth, outHeight]) => {
    const jpeg = imagemagick(['-size', `${width}x${height}`, 'gradient:navy-gold'], 'JPEG:g.jpg');
    const outcome = await convertFile(`g${width}.jpg`, jpeg, 'image/jpeg', [width, height], {
      format: 'jpeg',
      quality: 80,
      maxEdge,
    });
    expect(outcome).toMatchObject({
      ok: true,
      width: outWidth,
      height: outHeight,
      decoded: { width: outWidth, height: outHeight },
    });
  });

  it('draws the whole image scaled to the target size, not its top-left corner at natural size', async () => {
    // 200 × 100 within 100: the red right half lands in the right half of the output. A copy of the top-left
    // 100 × 50 pixels would be transparent there.
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format: 'png', quality: 90, maxEdge: 100 },
      {
        samplePoints: [
          [75, 25],
          [25, 25],
        ],
      },
    );
    expect(outcome).toMatchObject({ ok: true, width: 100, height: 50, decoded: { width: 100, height: 50 } });
    if (!outcome.ok) return;
    expectClose(outcome.decoded.samples[0], [255, 0, 0, 255], 8);
    expect(outcome.decoded.samples[1]?.[3]).toBe(0);
  });

  const bytesOf = (base64: string) => new Uint8Array(Buffer.from(base64, 'base64'));
  const resultPixels = (outcome: ConvertOutcome) => {
    if (!outcome.ok) throw new Error(`the conversion failed: ${outcome.error}`);
    return decodeToRgba(bytesOf(outcome.bytes));
  };

  // A reduction must not fold detail finer than the new grid into moiré: Chromium's canvas filters it itself; a
  // canvas that would alias it (as WebKitGTK's does, here one that takes the nearest pixel) leaves it to the pixel
  // tools, whose Lanczos filter gives what ImageMagick's does.
  it.each<[string, CanvasScaling]>([
    ["Chromium's canvas", 'real'],
    ['a canvas that would alias', 'aliasing'],
  ])(
    'reduces a checkerboard of 3-pixel squares to an even grey and a photo 5 times as a Lanczos filter does, with %s',
    async (_, scaling) => {
      const board = await convertFile(
        'checkers.png',
        canvasLikePng(checkerboard(4000, 3000, 3)),
        'image/png',
        [4000, 3000],
        { format: 'png', quality: 82, maxEdge: 500 },
        { scaling },
      );
      expect(board).toMatchObject({ ok: true, width: 500, height: 375 });
      const { mean, deviation } = greyLevels(resultPixels(board));
      expect(deviation).toBeLessThan(10);
      expect(Math.abs(mean - 127.5)).toBeLessThan(2);
      const photo = readFileSync(photoPath('nature/LadyBird.jpg'));
      const reduced = await convertFile(
        'LadyBird.jpg',
        photo,
        'image/jpeg',
        [2560, 1600],
        { format: 'png', quality: 82, maxEdge: 512 },
        { scaling },
      );
      expect(psnr(resultPixels(reduced), lanczosReference(decodeToRgba(photo), 512, 320))).toBeGreaterThanOrEqual(30);
    },
  );

  it('reduces a zone plate exactly as the pixel tools do where the canvas would alias', async () => {
    const plate = zonePlate(1000);
    const reduced = await convertFile(
      'plate.png',
      canvasLikePng(plate),
      'image/png',
      [1000, 1000],
      { format: 'png', quality: 82, maxEdge: 200 },
      { scaling: 'aliasing' },
    );
    // Split between the two workers of the pixel tools.
    expect(reduced).toMatchObject({ observed: { pixelWorkers: { started: 2 } } });
    expect(psnr(resultPixels(reduced), lanczosReference(plate, 200, 200))).toBeGreaterThan(40);
  });

  it.each([
    ['png', [0, 0, 0, 0]],
    ['webp', [0, 0, 0, 0]],
    ['jpeg', [255, 255, 255, 255]],
  ] as const)(
    'reduces a PNG with transparent areas to %s, keeping them or over white',
    async (format, transparentArea) => {
      const outcome = await convertFile(
        'half.png',
        HALF_TRANSPARENT(),
        'image/png',
        [200, 100],
        { format, quality: 100, maxEdge: 100 },
        {
          samplePoints: [
            [20, 25],
            [80, 25],
          ],
        },
      );
      expect(outcome).toMatchObject({ ok: true, width: 100, height: 50, observed: released });
      if (!outcome.ok) return;
      expectClose(outcome.decoded.samples[0], transparentArea, 4);
      expectClose(outcome.decoded.samples[1], [255, 0, 0, 255], 8);
    },
  );

  // Every worker of the pixel tools fails: the reduction's two, and those that write the PNG.
  it("scales with the canvas when the pixel tools cannot, and keeps the canvas's PNG", async () => {
    const outcome = await convertFile(
      'checkers.png',
      canvasLikePng(checkerboard(400, 300, 3)),
      'image/png',
      [400, 300],
      { format: 'png', quality: 82, maxEdge: 100 },
      { pixelTools: 'answersNull', scaling: 'aliasing' },
    );
    expect(outcome).toMatchObject({ ok: true, width: 100, height: 75, type: 'image/png', observed: released });
    if (!outcome.ok) return;
    expect(outcome.canvasPngs).toEqual([outcome.bytes]);
  });

  it("writes a PNG result as small as its pixels allow, with exactly the canvas's pixels", async () => {
    const photo = imagemagick([photoPath('nature/FreshFlower.jpg'), '-resize', '640x640'], 'JPEG:flower.jpg');
    const outcome = await convertFile('flower.jpg', photo, 'image/jpeg', [640, 481], {
      format: 'png',
      quality: 82,
      maxEdge: null,
    });
    if (!outcome.ok) throw new Error(outcome.error);
    const [canvasPng = ''] = outcome.canvasPngs;
    const canvas = bytesOf(canvasPng);
    const result = bytesOf(outcome.bytes);
    expect(decodeToRgba(result)).toEqual(decodeToRgba(canvas));
    expect(result.length).toBeLessThan(canvas.length);
    expect(result.length / optipng(canvas).length).toBeLessThanOrEqual(1.05);
  });

  it.each([
    [1, 0.01],
    [100, 1],
  ])('hands quality %i to the canvas encoder as %d', async (quality, canvasQuality) => {
    const jpeg = imagemagick(['-size', '64x48', 'gradient:red-blue'], 'JPEG:q.jpg');
    const outcome = await convertFile('q.jpg', jpeg, 'image/jpeg', [64, 48], {
      format: 'webp',
      quality,
      maxEdge: null,
    });
    expect(outcome).toMatchObject({
      ok: true,
      type: 'image/webp',
      observed: { canvasRequests: [{ type: 'image/webp', quality: canvasQuality }], workersStarted: 0 },
    });
  });

  it.each([1, 100])('encodes WebP at quality %i in the worker when the canvas returns PNG', async (quality) => {
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format: 'webp', quality, maxEdge: 150 },
      {
        canvas: 'alwaysPng',
        samplePoints: [
          [30, 37],
          [130, 37],
        ],
      },
    );
    expect(outcome).toMatchObject({
      ok: true,
      width: 150,
      height: 75,
      type: 'image/webp',
      name: 'half-tessmora.webp',
      observed: {
        ...released,
        canvasRequests: [{ type: 'image/webp', quality: quality / 100 }],
        workerQualities: [quality],
        workersStarted: 1,
        workersTerminated: 1,
        heldAtReply: [{ canvas: true, image: true }],
      },
      decoded: { width: 150, height: 75 },
    });
    if (!outcome.ok) return;
    expect(outcome.decoded.samples[0]?.[3]).toBe(0);
    expect(outcome.decoded.samples[1]?.[3]).toBe(255);
    const decoded = readPamHeader(dwebpToPam(new Uint8Array(Buffer.from(outcome.bytes, 'base64'))));
    expect([decoded.width, decoded.height]).toEqual([150, 75]);
  });

  it('fails with webpEncode when the worker answers null, releasing everything', async () => {
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format: 'webp', quality: 82, maxEdge: null },
      { canvas: 'alwaysPngFailingWorker' },
    );
    expect(outcome).toMatchObject({
      ok: false,
      error: 'ImageError:webpEncode',
      observed: { ...released, workersStarted: 1, workersTerminated: 1, heldAtReply: [{ canvas: true, image: true }] },
    });
  });

  it.each([
    [
      'shares one worker among its WebP conversions and terminates it once the last has settled',
      'alwaysPng',
      Array(3).fill('image/webp'),
      [0, 0],
      1,
    ],
    [
      'replaces a worker that failed, so one failure spoils no other conversion',
      'alwaysPngFailingWorker',
      Array(2).fill('ImageError:webpEncode'),
      [1],
      2,
    ],
  ] as const)('a conversion run %s', async (_, canvas, outcomes, terminatedWhileRunning, workers) => {
    const settings: OutputSettings = { format: 'webp', quality: 82, maxEdge: null };
    const request = await halfTransparentRequest(`run-${canvas}.png`, settings, canvas);
    const outcome = await callPage<RunOutcome>(
      session.page,
      PAGE,
      'convertRun',
      Array(outcomes.length).fill(request),
      canvas,
    );
    expect(outcome).toEqual({
      outcomes,
      bytes: expect.any(Array),
      terminatedWhileRunning,
      observed: expect.objectContaining({ ...released, workersStarted: workers, workersTerminated: workers }),
    });
  });

  // After the first PNG answer to a WebP request, the worker starts on the same pixels before the canvas is asked
  // again; the canvas's answer still decides what counts.
  it.each<[string, CanvasEncoder, CanvasAnswer[], string[]]>([
    ["the worker's WebP when the canvas answers PNG again", 'alwaysPng', ['png', 'png'], ['image/webp', 'image/webp']],
    [
      'encode when the canvas yields nothing, though the worker succeeds',
      'alwaysPng',
      ['png', 'nothing'],
      ['image/webp', 'ImageError:encode'],
    ],
    [
      'encode when the canvas yields nothing and the worker fails',
      'alwaysPngFailingWorker',
      ['png', 'nothing'],
      ['ImageError:webpEncode', 'ImageError:encode'],
    ],
    [
      "the worker's failure when the canvas answers PNG again",
      'alwaysPngFailingWorker',
      ['png', 'png'],
      ['ImageError:webpEncode', 'ImageError:webpEncode'],
    ],
    [
      "the canvas's WebP when it makes one after all, whatever the worker does",
      'alwaysPngFailingWorker',
      ['png', 'asked'],
      ['ImageError:webpEncode', 'image/webp'],
    ],
  ])(
    'a run whose canvas answered WebP with PNG encodes beside the canvas and gives %s',
    async (_, canvas, answers, outcomes) => {
      const settings: OutputSettings = { format: 'webp', quality: 82, maxEdge: 150 };
      const request = await halfTransparentRequest(`beside-${canvas}-${answers.join('-')}.png`, settings, canvas);
      const outcome = await callPage<RunOutcome>(session.page, PAGE, 'convertRun', [request, request], canvas, answers);
      expect(outcome.outcomes).toEqual(outcomes);
      expect(outcome.observed).toMatchObject({
        ...released,
        canvasRequests: Array(2).fill({ type: 'image/webp', quality: 0.82 }),
      });
      expect(outcome.observed.events.slice(0, 4)).toEqual([
        'canvas asked',
        'canvas answered',
        'worker asked',
        'worker answered',
      ]);
      // The second conversion: the worker has the pixels before the canvas is asked.
      expect(outcome.observed.events.slice(4, 6)).toEqual(['worker asked', 'canvas asked']);
    },
  );

  it('encodes the same pixels to the same bytes beside the canvas as after it', async () => {
    const settings: OutputSettings = { format: 'webp', quality: 82, maxEdge: 150 };
    const request = await halfTransparentRequest('beside-same.png', settings, 'alwaysPng');
    const { bytes } = await callPage<RunOutcome>(session.page, PAGE, 'convertRun', [request, request], 'alwaysPng');
    expect(bytes[0]).toBeTruthy();
    expect(bytes[1]).toBe(bytes[0]);
  });

  // Decoding it would give a partly empty picture and a fine-looking result.
  it.each(cutOffImages().map((image) => [image.name, image] as const))(
    'refuses to convert %s, cut off since its import, as damaged before any decode',
    async (name, image) => {
      const outcome = await convertFile(name, image.bytes, image.type, [640, 400], {
        format: 'webp',
        quality: 82,
        maxEdge: null,
      });
      expect(outcome).toMatchObject({
        ok: false,
        error: 'ImageError:damaged',
        observed: { canvasRequests: [], events: [], workersStarted: 0 },
      });
    },
  );

  it('keeps PNG output when the canvas can make nothing but PNG', async () => {
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format: 'png', quality: 50, maxEdge: null },
      { canvas: 'alwaysPng' },
    );
    expect(outcome).toMatchObject({ ok: true, type: 'image/png', observed: { workersStarted: 0 } });
  });

  it('fails with format when JPEG comes back as PNG, releasing everything', async () => {
    const outcome = await convertFile(
      'half.png',
      HALF_TRANSPARENT(),
      'image/png',
      [200, 100],
      { format: 'jpeg', quality: 50, maxEdge: null },
      { canvas: 'alwaysPng' },
    );
    expect(outcome).toMatchObject({
      ok: false,
      error: 'ImageError:format',
      observed: { ...released, workersStarted: 0 },
    });
  });
});
