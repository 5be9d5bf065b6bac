import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import type { Download, Page } from 'playwright-core';
import { launchChromium, type ChromiumSession } from '../../../testkit/browser/chromium';
import { serveDist, type DistServer } from '../../../testkit/browser/dist-server';

// The real studio from the built dist/, in Chromium: one browser and one server per test file, a fresh load of
// the page (and so a fresh studio) for each test.
export interface StudioSession {
  readonly page: Page;
  // Loads the studio anew at the given window size, in English unless `language` says otherwise.
  open(options?: { width?: number; height?: number; language?: 'en' | 'de' }): Promise<void>;
  close(): Promise<void>;
}

export async function startStudioSession(): Promise<StudioSession> {
  const server: DistServer = await serveDist();
  let browser: ChromiumSession | undefined;
  try {
    browser = await launchChromium();
  } catch (error) {
    await server.close();
    throw error;
  }
  const { page } = browser;
  const session = browser;
  return {
    page,
    async open({ width = 1120, height = 810, language = 'en' } = {}) {
      await page.setViewportSize({ width, height });
      await page.goto(server.url);
      await page.evaluate((chosen) => localStorage.setItem('tessmora:language', chosen), language);
      await page.reload();
      await page.locator('.app').waitFor();
    },
    async close() {
      await session.close();
      await server.close();
    },
  };
}

export interface FixtureFile {
  readonly name: string;
  readonly bytes: Uint8Array;
  readonly type: string;
}

export function fileFromDisk(path: string, type: string, name = basename(path)): FixtureFile {
  return { name, bytes: new Uint8Array(readFileSync(path)), type };
}

// Chooses files through the hidden file input, as the file picker hands them over.
export async function chooseFiles(page: Page, paths: string[]): Promise<void> {
  await page.setInputFiles('.drop-zone input[type=file]', paths);
}

// Drags files onto `selector` as a file manager does: enter, over, then drop, with the files in the drop's
// DataTransfer. Returns whether the page took over each event (default action prevented) and the drop effect
// it chose while over.
export async function dropFiles(
  page: Page,
  files: readonly FixtureFile[],
  selector = '.drop-button',
): Promise<{ prevented: boolean[]; dropEffect: string }> {
  const payload = files.map((file) => ({
    name: file.name,
    type: file.type,
    bytes: Buffer.from(file.bytes).toString('base64'),
  }));
  return page.evaluate(
    ({ payload, selector }) => {
      const target = document.querySelector(selector);
      if (!target) throw new Error(`nothing matches ${selector}`);
      const transfer = new DataTransfer();
      for (const file of payload) {
        const bytes = Uint8Array.from(atob(file.bytes), (character) => character.charCodeAt(0));
        transfer.items.add(new File([bytes], file.name, { type: file.type }));
      }
      // A constructed DataTransfer ignores drop effects outside a real drag, so the effect the page sets is kept
      // here, as the desktop shell's drop bridge does.
      let dropEffect = 'none';
      Object.defineProperty(transfer, 'dropEffect', {
        get: () => dropEffect,
        set: (value: string) => (dropEffect = value),
      });
      const fire = (type: string) => {
        const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer });
        target.dispatchEvent(event);
        return event.defaultPrevented;
      };
      const prevented = [fire('dragenter'), fire('dragover')];
      const chosenEffect = dropEffect;
      prevented.push(fire('drop'));
      return { prevented, dropEffect: chosenEffect };
    },
    { payload, selector },
  );
}

// Drags files and folders from the disk onto `selector` as the operating system does (Chromium's own drag input, so
// a folder arrives as a directory entry) and drops them there.
export async function dropPaths(page: Page, paths: readonly string[], selector = '.drop-button'): Promise<void> {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const data = { items: [], files: [...paths], dragOperationsMask: 1 };
  const cdp = await page.context().newCDPSession(page);
  try {
    for (const type of ['dragEnter', 'dragOver', 'drop'] as const)
      await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  } finally {
    await cdp.detach();
  }
}

// Runs `action` and returns the download it starts.
export async function downloadFrom(page: Page, action: () => Promise<unknown>): Promise<Download> {
  const [download] = await Promise.all([page.waitForEvent('download'), action()]);
  return download;
}

export async function noticeText(page: Page): Promise<string> {
  return (await page.locator('[aria-live=polite]').innerText()).trim();
}
