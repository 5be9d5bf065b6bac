import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

export const CHROMIUM_PATH = '/usr/bin/chromium';

// Debian's Chromium, never a downloaded one; the flags keep it off the network this machine does not have.
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface ChromiumSession {
  context: BrowserContext;
  page: Page;
  // The profile folder, which every process of this Chromium names on its command line.
  userDataDir: string;
  close(): Promise<void>;
}

// Every session gets a fresh user-data folder, so no cache, storage or service worker leaks between runs. With a
// `language` (a tag such as de-DE) the browser is started in that language, as a user's browser would be.
export async function launchChromium(language?: string): Promise<ChromiumSession> {
  const userDataDir = await mkdtemp(join(tmpdir(), 'tessmora-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: language ? [...CHROMIUM_ARGS, `--lang=${language}`] : CHROMIUM_ARGS,
    ...(language ? { locale: language } : {}),
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    userDataDir,
    async close() {
      await context.close();
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}
