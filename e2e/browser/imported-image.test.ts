import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { crc32 } from 'node:zlib';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { cutOffImages } from '../cut-off-images';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type { FileDescription, InjectedFault, InspectOutcome } from './imported-image.page';

const PAGE = '/e2e/browser/imported-image.page.ts';
let session: ChromiumSession;

function inspect(description: FileDescription, fault: InjectedFault = 'none'): Promise<InspectOutcome> {
  return callPage<InspectOutcome>(session.page, PAGE, 'inspect', description, fault);
}

async function fixture(name: string, bytes: Uint8Array): Promise<string> {
  return serveFixture(session.page, name, bytes);
}

// A PNG whose header the reader accepts but whose image data no decoder can take: its IHDR names colour type 7,
// which does not exist. (Chromium decodes cut or garbled pixel data as a partial image, so damage to the data
// alone does not make the decoder fail.)
function undecodablePng(png: Uint8Array): Uint8Array {
  const copy = png.slice();
  copy[25] = 7; // colour type, the tenth byte of the IHDR data
  new DataView(copy.buffer).setUint32(29, crc32(copy.subarray(12, 29)));
  return copy;
}

const everythingReleased = {
  allDecodersReleased: true,
  imageSourcesRemoved: true,
  canvasesShrunk: true,
  bytesReleased: true,
};

beforeAll(async () => {
  session = await openHarness();
});

afterAll(async () => {
  await session?.close();
});

describe('inspectImageFile in Chromium', () => {
  it.each([
    ['100 × 50', ['-size', '100x50', 'gradient:red-blue'], 'PNG24:a.png', 100, 50],
    ['4000 × 3000', ['-size', '4000x3000', 'gradient:red-blue'], 'JPEG:a.jpg', 112, 84],
    ['1000 × 333', ['-size', '1000x333', 'gradient:red-blue'], 'PNG24:a.png', 112, 37],
    ['8192 × 1', ['-size', '8192x1', 'gradient:red-blue'], 'PNG24:a.png', 112, 1],
  ])('makes the thumbnail of a %s image within 112 × 112', async (label, args, output, thumbWidth, thumbHeight) => {
    const [width, height] = label.split(' × ').map(Number);
    const url = await fixture(`thumb-${label}`, imagemagick(args as string[], output as string));
    const outcome = await inspect({
      url,
      name: `image-${label}`,
      type: output.startsWith('JPEG') ? 'image/jpeg' : 'image/png',
    });
    expect(outcome).toMatchObject({
      ok: true,
      width,
      height,
      thumbnailType: 'image/png',
      thumbnailWidth: thumbWidth,
      thumbnailHeight: thumbHeight,
      released: { ...everythingReleased, decodersMade: 1, decodeCalls: 1 },
    });
  });

  it('decodes through an image element when the bitmap decoder refuses the file, releasing it', async () => {
    const url = await fixture('element.jpg', imagemagick(['-size', '4000x3000', 'gradient:red-blue'], 'JPEG:e.jpg'));
    const outcome = await inspect({ url, name: 'element.jpg', type: 'image/jpeg' }, 'bitmapRefused');
    expect(outcome).toMatchObject({
      ok: true,
      width: 4000,
      height: 3000,
      thumbnailWidth: 112,
      thumbnailHeight: 84,
      released: { ...everythingReleased, decodersMade: 1, decodeCalls: 1 },
    });
  });

  it('keeps transparency in the PNG thumbnail', async () => {
    const png = imagemagick(
      ['-size', '200x100', 'xc:none', '-fill', 'red', '-draw', 'rectangle 0,0 99,99'],
      'PNG32:t.png',
    );
    const outcome = await inspect({
      url: await fixture('transparent.png', png),
      name: 'transparent.png',
      type: 'image/png',
    });
    expect(outcome).toMatchObject({
      ok: true,
      format: 'png',
      thumbnailWidth: 112,
      thumbnailHeight: 56,
      thumbnailHasTransparency: true,
    });
  });

  it('has no transparency in the thumbnail of an opaque image', async () => {
    const jpeg = imagemagick(['-size', '64x64', 'xc:green'], 'JPEG:o.jpg');
    const outcome = await inspect({ url: await fixture('opaque.jpg', jpeg), name: 'opaque.jpg', type: 'image/jpeg' });
    expect(outcome).toMatchObject({ ok: true, thumbnailHasTransparency: false });
  });

  it.each([
    [
      'a PNG named photo.jpg declared as image/jpeg',
      'photo.jpg',
      'image/jpeg',
      'PNG24:p.png',
      'png',
      'image/png',
      false,
    ],
    ['a dropped JPEG with an empty declared type', 'dropped.jpg', '', 'JPEG:d.jpg', 'jpeg', 'image/jpeg', false],
    ['a JPEG declared as image/jpeg', 'right.jpg', 'image/jpeg', 'JPEG:r.jpg', 'jpeg', 'image/jpeg', true],
  ])('keeps the right file for %s', async (_, name, declared, output, format, keptType, same) => {
    const url = await fixture(name, imagemagick(['-size', '30x20', 'xc:orange'], output));
    const outcome = await inspect({ url, name, type: declared, lastModified: 1_234_567_890_000 });
    expect(outcome).toMatchObject({
      ok: true,
      format,
      fileName: name,
      fileType: keptType,
      fileLastModified: 1_234_567_890_000,
      keptSameFile: same,
    });
  });

  it.each<[string, () => FileDescription | Promise<FileDescription>, string, Partial<InspectOutcome['released']>]>([
    [
      'a file of 33,554,433 bytes, without reading it',
      () => ({ zeroBytes: 33_554_433, name: 'huge.png', type: 'image/png' }),
      'ImageError:fileTooLarge',
      { byteReads: 0, decodersMade: 0 },
    ],
    [
      'a file of exactly 33,554,432 bytes as unsupported, after reading it',
      () => ({ zeroBytes: 33_554_432, name: 'limit.png', type: 'image/png' }),
      'ImageError:unsupported',
      { byteReads: 1, decodersMade: 0, bytesReleased: true },
    ],
    [
      'a text file named notes.png',
      async () => ({
        url: await fixture('notes.png', new TextEncoder().encode('these are notes')),
        name: 'notes.png',
        type: 'image/png',
      }),
      'ImageError:unsupported',
      { decodersMade: 0, bytesReleased: true },
    ],
    [
      'a 9000 × 100 image before any decode',
      async () => ({
        url: await fixture('wide.png', imagemagick(['-size', '9000x100', 'xc:white'], 'PNG24:w.png')),
        name: 'wide.png',
        type: 'image/png',
      }),
      'ImageError:dimensions',
      { decodersMade: 0, decodeCalls: 0, bytesReleased: true },
    ],
    [
      'a sound header with corrupt image data',
      async () => ({
        url: await fixture('corrupt.png', undecodablePng(imagemagick(['-size', '64x48', 'gradient:'], 'PNG24:c.png'))),
        name: 'corrupt.png',
        type: 'image/png',
      }),
      'ImageError:decode',
      // The bitmap decoder refuses it, and the image element, which has the last word, fails too.
      { ...everythingReleased, decodersMade: 1, decodeCalls: 2 },
    ],
  ])('refuses %s', async (_, describe, error, releasedFacts) => {
    const outcome = await inspect(await describe());
    expect(outcome).toMatchObject({ ok: false, error, released: releasedFacts });
  });

  it.each(cutOffImages().map((image) => [image.name, image] as const))(
    'refuses %s, cut off in its image data, as damaged before any decode',
    async (name, image) => {
      const outcome = await inspect({ url: await fixture(name, image.bytes), name, type: image.type });
      expect(outcome).toMatchObject({
        ok: false,
        error: 'ImageError:damaged',
        released: { byteReads: 1, decodersMade: 0, bytesReleased: true },
      });
    },
  );

  it.each<[InjectedFault, string]>([
    ['noContext', 'ImageError:canvas'],
    ['encoderYieldsNothing', 'ImageError:encode'],
  ])('releases the decoded image and the canvas when the canvas fails (%s)', async (fault, error) => {
    const url = await fixture(`fault-${fault}.png`, imagemagick(['-size', '50x50', 'xc:red'], 'PNG24:f.png'));
    const outcome = await inspect({ url, name: 'fault.png', type: 'image/png' }, fault);
    expect(outcome).toMatchObject({ ok: false, error, released: { ...everythingReleased, decodersMade: 1 } });
  });

  it.each([
    [9000, 10, 'ImageError:dimensions'],
    [100, 10, '100 × 10'],
  ])(
    'decodeImage checks the decoded size of an image whose header says nothing: %i × %i SVG',
    async (width, height, expected) => {
      expect(await callPage<string>(session.page, PAGE, 'decodeSvgOfSize', width, height)).toBe(expected);
    },
  );
});
