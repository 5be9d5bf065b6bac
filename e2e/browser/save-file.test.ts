import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import type { SaveOutcome } from './save-file.page';

const PAGE = '/e2e/browser/save-file.page.ts';

// Every byte value, several times over, so any re-encoding on the way would show.
const BYTES = Array.from({ length: 256 * 64 + 3 }, (_, i) => (i * 167 + (i >> 8)) & 0xff);

async function saveWithDownload<T>(page: Page, name: string, ...args: unknown[]): Promise<[Download, T]> {
  return Promise.all([page.waitForEvent('download'), callPage<T>(page, PAGE, name, ...args)]);
}

async function downloadedBytes(download: Download): Promise<Uint8Array> {
  const path = await download.path();
  return new Uint8Array(await readFile(path));
}

describe('saveFile in a browser', () => {
  let session: ChromiumSession;

  beforeEach(async () => {
    session = await openHarness();
  });

  afterEach(async () => {
    await session.close();
  });

  it.each([
    ['a plain result name', 'photo-tessmora.webp', 'photo-tessmora.webp'],
    ['forbidden characters', 'My:Pic?-tessmora.png', 'My_Pic_-tessmora.png'],
    ['non-ASCII characters', 'Café 猫-tessmora.jpg', 'Café 猫-tessmora.jpg'],
  ])(
    'downloads %s under the sanitised name with the exact bytes and completes with true',
    async (_, name, expected) => {
      const [download, outcome] = await saveWithDownload<SaveOutcome>(session.page, 'saveBytes', BYTES, name);
      expect(outcome).toEqual({ completed: true, linksLeft: 0 });
      expect(download.suggestedFilename()).toBe(expected);
      expect(await downloadedBytes(download)).toEqual(Uint8Array.from(BYTES));
    },
  );

  it('downloads an archive built in the page that unzip accepts', async () => {
    const results = [
      { name: 'cat-tessmora.webp', text: 'first' },
      { name: 'Cat-tessmora.webp', text: 'second' },
      { name: 'Straße-tessmora.png', text: 'third' },
    ];
    const [download, outcome] = await saveWithDownload<SaveOutcome & { bytes: number[] }>(
      session.page,
      'saveArchive',
      results,
    );
    expect(outcome.completed).toBe(true);
    expect(download.suggestedFilename()).toBe('tessmora-images.zip');
    const bytes = await downloadedBytes(download);
    expect(bytes).toEqual(Uint8Array.from(outcome.bytes));

    const folder = await mkdtemp(join(tmpdir(), 'tessmora-download-'));
    try {
      const archivePath = join(folder, download.suggestedFilename());
      await writeFile(archivePath, bytes);
      expect(execFileSync('/usr/bin/unzip', ['-p', archivePath], { encoding: 'utf8' })).toBe('firstsecondthird');
      expect(execFileSync('/usr/bin/unzip', ['-t', archivePath], { encoding: 'utf8' })).toContain('No errors detected');
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });

  it('keeps the object URL readable for 15 seconds and releases it then', async () => {
    const { page } = session;
    // The page's timers run on a paused clock that only the test advances, so nothing waits for real time.
    const start = new Date(2030, 0, 1).getTime();
    await page.clock.install({ time: start });
    await page.clock.pauseAt(start + 1000);
    const [download] = await saveWithDownload<SaveOutcome>(page, 'saveBytes', BYTES, 'a.png');
    await download.path();
    const url = download.url();
    expect(url).toMatch(/^blob:/);

    await page.clock.runFor(14_999);
    expect(await callPage(page, PAGE, 'isUrlReadable', url)).toBe(true);
    await page.clock.runFor(1);
    expect(await callPage(page, PAGE, 'isUrlReadable', url)).toBe(false);
  });
});
