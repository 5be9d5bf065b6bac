// Where a benchmark runs its in-page module (testkit/in-page/studio-batch.ts and the like): the harness page in
// Debian's Chromium, or the page of the desktop shell's test build (through bench/shell_page.py), which holds them
// all.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import type { Page } from 'playwright-core';
import { callPage, openHarnessAt, serveFixture } from '../testkit/browser/page';
import { startHarnessServer } from '../testkit/browser/server';
import type { ListedPhoto } from '../testkit/photo-list';

export interface BatchPage {
  readonly engine: string;
  // Text on the command line of the engine's first process, whose descendants are the rest of it.
  readonly processes: string;
  // The arguments of bench/process_memory.py that pick the process that runs the page (and its workers).
  readonly pageProcess: readonly [match: string, kind?: string];
  call<T>(name: string, ...args: unknown[]): Promise<T>;
  // Hands the photos to the page, ready for `importBatch`.
  loadFiles(photos: readonly ListedPhoto[]): Promise<void>;
  close(): Promise<void>;
}

export async function openChromiumPage(module = '/testkit/in-page/studio-batch.ts'): Promise<BatchPage> {
  const server = await startHarnessServer();
  const session = await openHarnessAt(server.origin);
  const renderer = await rendererOf(session.page);
  let served = 0;
  const call = <T>(name: string, ...args: unknown[]) => callPage<T>(session.page, module, name, ...args);
  return {
    engine: 'Chromium',
    processes: session.userDataDir,
    pageProcess: ['--pid', String(renderer)],
    call,
    async loadFiles(photos) {
      const files = await Promise.all(
        photos.map(async (photo) => ({
          url: await serveFixture(session.page, `photo-${(served += 1)}`, readFileSync(photo.file)),
          name: photo.name,
          type: photo.type,
        })),
      );
      await call('fetchBatchFiles', files);
    },
    async close() {
      await session.close();
      await server.close();
    },
  };
}

// Chromium runs other renderers beside the page's (a spare one, the first blank page's), so the page's own is
// asked for: the browser's first trace event names the process of each frame.
async function rendererOf(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  try {
    const events: TraceEvent[] = [];
    session.on('Tracing.dataCollected', ({ value }) => events.push(...(value as unknown as TraceEvent[])));
    const complete = new Promise((resolvePromise) => session.once('Tracing.tracingComplete', resolvePromise));
    await session.send('Tracing.start', {
      traceConfig: { includedCategories: ['disabled-by-default-devtools.timeline'] },
    });
    await session.send('Tracing.end');
    await complete;
    const frames = events.find((event) => event.name === 'TracingStartedInBrowser')?.args?.data?.frames ?? [];
    const main = frames.find((frame) => frame.url === page.url());
    if (!main) throw new Error('the trace names no process for the page');
    return main.processId;
  } finally {
    await session.detach();
  }
}

interface TraceEvent {
  name: string;
  args?: { data?: { frames?: { url: string; processId: number }[] } };
}

export async function openShellPage(): Promise<BatchPage> {
  const bridge = spawn('/usr/bin/python3', ['-m', 'bench.shell_page'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: bridge.stdout });
  const replies: ((line: string) => void)[] = [];
  let ready: () => void = () => {};
  const started = new Promise<void>((resolve) => (ready = resolve));
  lines.on('line', (line) => {
    const reply = replies.shift();
    if (reply) reply(line);
    else ready();
  });
  await started;
  const call = <T>(name: string, ...args: unknown[]) =>
    new Promise<T>((resolvePromise, reject) => {
      replies.push((line) => {
        const answer = JSON.parse(line) as { value?: T; error?: string };
        if (answer.error !== undefined) reject(new Error(`${name} in the shell: ${answer.error}`));
        else resolvePromise(answer.value as T);
      });
      bridge.stdin.write(`${JSON.stringify({ function: name, args })}\n`);
    });
  return {
    engine: 'desktop shell (WebKitGTK)',
    processes: resolve('build/tessmora-test-pages'),
    pageProcess: [resolve('build/tessmora-test-pages'), 'WebKitWebProcess'],
    call,
    async loadFiles(photos) {
      for (const photo of photos) {
        await call('receiveBatchFile', readFileSync(photo.file).toString('base64'), photo.name, photo.type);
      }
    },
    async close() {
      bridge.stdin.end();
      await new Promise((resolvePromise) => bridge.once('exit', resolvePromise));
    },
  };
}
