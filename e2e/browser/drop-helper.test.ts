import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { DroppedFileRecord } from '../../shell-bridge/drag-steps';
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

  it('drops a file for every entry, in order, and reads none of them', async () => {
    const files: DroppedFileRecord[] = [
      { name: 'a.png', size: 12, type: 'image/png', lastModified: 1_700_000_000_123, address: 'tessmora://localhost/dropped/a' },
      { name: 'Holiday', size: 0, type: '', lastModified: 5, address: null },
      { name: 'big.jpg', size: 33_554_433, type: 'image/jpeg', lastModified: 6, address: null },
      { name: 'b.webp', size: 12, type: 'image/webp', lastModified: 7, address: 'tessmora://localhost/dropped/b' },
    ];
    expect(await call('step', JSON.stringify({ kind: 'over', x: 50, y: 60 }))).toBe('copy');
    expect(await call('step', JSON.stringify({ kind: 'drop', x: 50, y: 60, files }))).toBe(true);
    const seen = await record();
    expect(seen.dropped).toEqual(files.map(({ name, size, type, lastModified }) => ({ name, size, type, lastModified })));
    expect(seen.fetched).toEqual([]);
  });

  it('reads each dropped file once, when asked, through the fetch it took before the page ran', async () => {
    expect(await call('read', 0)).toEqual({ text: 'bytes of a', name: 'a.png', type: 'image/png', lastModified: 1_700_000_000_123 });
    expect(await call('read', 0)).toBe('refused: a.png: the shell holds no bytes of it');
    expect(await call('read', 1)).toBe('refused: Holiday: the shell holds no bytes of it');
    expect(await call('read', 3)).toEqual({ text: 'bytes of b', name: 'b.webp', type: 'image/webp', lastModified: 7 });
    expect((await record()).fetched).toEqual(['tessmora://localhost/dropped/a', 'tessmora://localhost/dropped/b']);
  });

  it('hands back any other file as it is', async () => {
    expect(await call('read', -1)).toEqual({ text: 'made by the page', name: 'own.txt', type: 'text/plain', lastModified: 7 });
  });
});
