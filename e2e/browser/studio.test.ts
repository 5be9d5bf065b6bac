import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { photoPath } from '../../pipeline/webp/testing/photos';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage, serveFixture } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type { FixtureFile, StudioView } from './studio.page';

// The studio's controller in Chromium with the real pipeline: real photos from Debian's wallpaper package, a text
// file, a damaged JPEG and a file one byte over 32 MiB, as a user would add them.
const PAGE = '/e2e/browser/studio.page.ts';
let session: ChromiumSession;

const PHOTOS = ['nature/Dune.jpg', 'nature/FreshFlower.jpg', 'abstract/Arc-Colors-Transparent-Wallpaper.png'];

async function serve(name: string, bytes: Uint8Array, type: string): Promise<FixtureFile> {
  return { url: await serveFixture(session.page, name, bytes), name, type };
}

beforeAll(async () => {
  session = await openHarness();
});

afterAll(async () => {
  await session?.close();
});

// The same workflows wherever the page runs: in a browser, and as inside the desktop shell, whose host decodes
// through an image element and saves through the save dialog (a stand-in for the shell's bridge answers it).
describe.each([
  ['in a browser', 'browser', 'ZIP download started.', []],
  ['inside the desktop shell', 'desktop', 'ZIP archive saved.', ['dialog/save', 'fs/write-file']],
] as const)('the studio with the real pipeline, %s', (_, host, savedAll, sentToShell) => {
  let imported: StudioView;

  beforeAll(async () => {
    await callPage(session.page, PAGE, 'useHost', host);
    const photos = await Promise.all(
      PHOTOS.map((path) => {
        const name = path.split('/').at(-1)!;
        return serve(name, readFileSync(photoPath(path)), name.endsWith('.png') ? 'image/png' : 'image/jpeg');
      }),
    );
    const dune = readFileSync(photoPath('nature/Dune.jpg'));
    const notes = await serve('notes.png', new TextEncoder().encode('shopping list\n'), 'image/png');
    // Cut inside the segments ahead of the frame header.
    const damaged = await serve('cut.jpg', dune.subarray(0, 24), 'image/jpeg');
    imported = await callPage<StudioView>(session.page, PAGE, 'importFiles', [...photos, notes, damaged], true);
  });

  it('adds the photos with their decoded size and a PNG thumbnail', () => {
    expect(imported.items.map((item) => [item.id, item.name, item.format, item.thumbnailType])).toEqual([
      [1, 'Dune.jpg', 'jpeg', 'image/png'],
      [2, 'FreshFlower.jpg', 'jpeg', 'image/png'],
      [3, 'Arc-Colors-Transparent-Wallpaper.png', 'png', 'image/png'],
    ]);
    expect(imported.items.slice(0, 2).map((item) => [item.width, item.height])).toEqual([
      [1680, 1050],
      [1600, 1203],
    ]);
  });

  it('reports every refused file by name in one error notice', () => {
    expect(imported.busy).toBeNull();
    expect(imported.notice).toEqual({
      tone: 'error',
      text: [
        'notes.png · Choose a JPG, PNG or WebP image.',
        'cut.jpg · This image is damaged or uses an unsupported encoding.',
        'huge.jpg · This file exceeds the 32 MiB limit.',
      ].join('\n'),
    });
  });

  it('converts the queue to WebP within a long edge of 1200 and shows each result', async () => {
    const converted = await callPage<StudioView>(session.page, PAGE, 'convertWith', [
      { format: 'webp' },
      { quality: 82 },
      { resize: true },
      { maxEdgeText: '1200' },
    ]);
    expect(converted.notice).toEqual({ tone: 'info', text: 'Converted 3 of 3 images.' });
    expect(converted.items.map((item) => item.result && [item.result.name, item.result.type])).toEqual([
      ['Dune-tessmora.webp', 'image/webp'],
      ['FreshFlower-tessmora.webp', 'image/webp'],
      ['Arc-Colors-Transparent-Wallpaper-tessmora.webp', 'image/webp'],
    ]);
    expect(converted.items.slice(0, 2).map((item) => [item.result?.width, item.result?.height])).toEqual([
      [1200, 750],
      [1200, 902],
    ]);
    expect(await callPage(session.page, PAGE, 'decodedResultSize', 1)).toEqual([1200, 902]);
  });

  it('converts to JPEG at the original size', async () => {
    const converted = await callPage<StudioView>(session.page, PAGE, 'convertWith', [
      { format: 'jpeg' },
      { resize: false },
    ]);
    expect(converted.items[0]?.result).toMatchObject({ name: 'Dune-tessmora.jpg', type: 'image/jpeg', width: 1680 });
    expect(converted.items.every((item) => item.error === null)).toBe(true);
  });

  it('saves all results as one archive as the host saves', async () => {
    expect((await callPage<StudioView>(session.page, PAGE, 'saveAll')).notice).toEqual({
      tone: 'info',
      text: savedAll,
    });
    expect(await callPage(session.page, PAGE, 'commandsSentToShell')).toEqual(sentToShell);
  });

  it('re-words the notice in German and keeps the file names', async () => {
    await callPage(session.page, PAGE, 'importFiles', [
      await serve('readme.webp', new Uint8Array([1, 2, 3]), 'image/webp'),
    ]);
    const german = await callPage<StudioView>(session.page, PAGE, 'switchLanguage', 'de');
    expect(german.notice).toEqual({ tone: 'error', text: 'readme.webp · Wähle ein JPG-, PNG- oder WebP-Bild.' });
  });
});
