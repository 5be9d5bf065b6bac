import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { DroppedEntryRecord } from '../../shell-bridge/drag-steps';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage } from '../../testkit/browser/page';
import type { record as recordInPage } from './drop-helper.page';
import { openHarness } from './harness/page';

const PAGE = '/e2e/browser/drop-helper.page.ts';

// The drop helper that the shell places into its pages, in Chromium's real DOM with the steps the shell sends.
describe('the drop helper', () => {
  let session: ChromiumSession;
  const call = <T>(name: string, ...args: unknown[]) => callPage<T>(session.page, PAGE, name, ...args);
  const record = () => call<ReturnType<typeof recordInPage>>('record');

  beforeAll(async () => {
    session = await openHarness();
    await call('install');
  });

  afterAll(async () => {
    await session.close();
  });

  it('turns over and leave steps into drag events that carry the Files type, and answers the effect', async () => {
    expect(await call('step', JSON.stringify({ kind: 'over', x: 50, y: 60 }))).toBe('copy');
    expect(await call('step', JSON.stringify({ kind: 'over', x: 500, y: 400 }))).toBe('none');
    expect(await call('step', JSON.stringify({ kind: 'leave' }))).toBeNull();
    const { events } = await record();
    expect(events.map(({ type, target }) => `${type} ${target}`)).toEqual([
      'dragenter zone',
      'dragover zone',
      'dragenter HTML',
      'dragleave zone',
      'dragover HTML',
      'dragleave HTML',
    ]);
    expect(events.every((event) => event.types.includes('Files'))).toBe(true);
  });

  it('drops a file for every entry, in order, an empty one for a folder, and reads none of them', async () => {
    const entries: DroppedEntryRecord[] = [
      {
        kind: 'file',
        name: 'a.png',
        size: 12,
        type: 'image/png',
        lastModified: 1_700_000_000_123,
        address: 'tessmora://localhost/dropped/a',
      },
      { kind: 'file', name: 'Holiday', size: 0, type: '', lastModified: 5, address: null },
      { kind: 'file', name: 'big.jpg', size: 33_554_433, type: 'image/jpeg', lastModified: 6, address: null },
      {
        kind: 'file',
        name: 'b.webp',
        size: 12,
        type: 'image/webp',
        lastModified: 7,
        address: 'tessmora://localhost/dropped/b',
      },
      {
        kind: 'folder',
        name: 'Summer',
        lastModified: 8,
        entries: [
          { kind: 'other', name: 'Day 1' },
          {
            kind: 'file',
            name: 'beach.jpg',
            size: 10,
            type: 'image/jpeg',
            lastModified: 9,
            address: 'tessmora://localhost/dropped/c',
          },
          { kind: 'file', name: 'notes.txt', size: 3, type: 'text/plain', lastModified: 10, address: null },
        ],
      },
    ];
    expect(await call('step', JSON.stringify({ kind: 'over', x: 50, y: 60 }))).toBe('copy');
    expect(await call('step', JSON.stringify({ kind: 'drop', x: 50, y: 60, entries }))).toBe(true);
    const seen = await record();
    expect(seen.dropped).toEqual(
      entries.map((entry) =>
        entry.kind === 'file'
          ? { name: entry.name, size: entry.size, type: entry.type, lastModified: entry.lastModified }
          : { name: entry.name, size: 0, type: '', lastModified: entry.lastModified },
      ),
    );
    expect(seen.carried).toEqual([
      { file: 0 },
      { file: 1 },
      { file: 2 },
      { file: 3 },
      { folder: 'Summer', entries: [{ other: 'Day 1' }, { file: 0 }, { file: 1 }] },
    ]);
    expect(seen.inFolders).toEqual([
      { name: 'beach.jpg', size: 10, type: 'image/jpeg', lastModified: 9 },
      { name: 'notes.txt', size: 3, type: 'text/plain', lastModified: 10 },
    ]);
    // Only a transfer of the helper's own drop says what it carried.
    expect(seen.otherTransfer).toBeNull();
    expect(seen.fetched).toEqual([]);
  });

  it('reads each dropped file once, when asked, through the fetch it took before the page ran', async () => {
    expect(await call('read', 0)).toEqual({
      text: 'bytes of a',
      name: 'a.png',
      type: 'image/png',
      lastModified: 1_700_000_000_123,
    });
    expect(await call('read', 0)).toBe('refused: a.png: the shell holds no bytes of it');
    expect(await call('read', 1)).toBe('refused: Holiday: the shell holds no bytes of it');
    expect(await call('read', 3)).toEqual({ text: 'bytes of b', name: 'b.webp', type: 'image/webp', lastModified: 7 });
    // As in a browser, a dropped folder's file cannot be read.
    expect(await call('read', 4)).toBe('refused: Summer: the shell holds no bytes of it');
    expect(await call('read', 0, true)).toEqual({
      text: 'bytes of c',
      name: 'beach.jpg',
      type: 'image/jpeg',
      lastModified: 9,
    });
    expect(await call('read', 1, true)).toBe('refused: notes.txt: the shell holds no bytes of it');
    expect((await record()).fetched).toEqual([
      'tessmora://localhost/dropped/a',
      'tessmora://localhost/dropped/b',
      'tessmora://localhost/dropped/c',
    ]);
  });

  it('hands back any other file as it is', async () => {
    expect(await call('read', -1)).toEqual({
      text: 'made by the page',
      name: 'own.txt',
      type: 'text/plain',
      lastModified: 7,
    });
  });
});
