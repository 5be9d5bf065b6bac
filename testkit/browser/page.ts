import type { Page } from 'playwright-core';
import { launchChromium, type ChromiumSession } from './chromium';

const FIXTURE_PREFIX = '/__fixtures/';

// Opens the harness page of a harness server (server.ts) in a fresh Chromium. The caller then runs functions of a
// page module (a file that imports the real interface modules) with `callPage`, and hands it files through
// `serveFixture`.
export async function openHarnessAt(origin: string, language?: string): Promise<ChromiumSession> {
  const session = await launchChromium(language);
  await session.page.goto(`${origin}/testkit/browser/index.html`);
  return session;
}

// Runs an exported function of a page module inside the page and returns its (serialisable) result.
// The call travels as source text: a function literal here would be rewritten by the test runner's own
// module transform, which the page does not have.
export async function callPage<T>(page: Page, modulePath: string, name: string, ...args: unknown[]): Promise<T> {
  const call = `(async () => {
    const module = await import(${JSON.stringify(modulePath)});
    const target = module[${JSON.stringify(name)}];
    if (typeof target !== 'function') throw new Error(${JSON.stringify(`${modulePath} exports no function ${name}`)});
    return await target(...${JSON.stringify(args)});
  })()`;
  return (await page.evaluate(call)) as T;
}

// Makes bytes fetchable by the page at fixtureUrl(name), without writing them into the served tree.
export async function serveFixture(
  page: Page,
  name: string,
  bytes: Uint8Array,
  contentType = 'application/octet-stream',
): Promise<string> {
  const url = fixtureUrl(name);
  await page.route(`**${url}`, (route) => route.fulfill({ status: 200, body: Buffer.from(bytes), contentType }));
  return url;
}

export function fixtureUrl(name: string): string {
  return FIXTURE_PREFIX + encodeURIComponent(name);
}
