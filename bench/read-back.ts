// The ways the engine offers to read a drawn photo's pixels back, in Chromium and in the desktop shell: a few of the
// batch's photos drawn within 1920 pixels as conversion draws them, each way timed from the draw to the last byte
// read, against today's way (one getImageData of a whole canvas) in the same round, and whether each gave the very
// same bytes. Only a way that gives the same bytes may replace today's. Run by `make bench`.
import { readFileSync } from 'node:fs';
import { fitWithin } from '../pipeline/fit';
import { callPage, openHarnessAt, serveFixture } from '../testkit/browser/page';
import { startHarnessServer } from '../testkit/browser/server';
import type { ReadBackTimes } from '../testkit/in-page/read-back-ways';
import { readPhotoList, STRESS_PHOTOS, type ListedPhoto } from '../testkit/photo-list';
import { openShellPage } from './batch-pages';
import { median } from './measure';

const EDGE = 1920;
const PHOTOS = 3;
const ROUNDS = 5;
const PAGE = '/testkit/in-page/read-back-ways.ts';

type Timer = (photo: ListedPhoto) => Promise<ReadBackTimes[]>;

function report(engine: string, photo: ListedPhoto, ways: ReadBackTimes[]): void {
  const size = fitWithin(photo, EDGE);
  const today = median(ways[0]?.ms ?? []);
  console.log(
    `${engine}: ${photo.name} drawn at ${size.width} × ${size.height} and read back, median of ${ROUNDS} rounds:`,
  );
  for (const { way, ms, sameBytes } of ways) {
    const time = median(ms);
    console.log(
      `  ${way}: ${time.toFixed(0)} ms, ${(time / today).toFixed(2)}× today's; ${sameBytes ? 'same bytes' : 'other bytes'}`,
    );
  }
}

async function withChromium(use: (time: Timer) => Promise<void>): Promise<void> {
  const server = await startHarnessServer();
  const session = await openHarnessAt(server.origin);
  try {
    await use(async (photo) => {
      const url = await serveFixture(session.page, photo.name, readFileSync(photo.file), photo.type);
      await callPage(session.page, PAGE, 'fetchFile', url);
      const { width, height } = fitWithin(photo, EDGE);
      return callPage<ReadBackTimes[]>(session.page, PAGE, 'timeReadBacks', width, height, ROUNDS);
    });
  } finally {
    await session.close();
    await server.close();
  }
}

async function withShell(use: (time: Timer) => Promise<void>): Promise<void> {
  const page = await openShellPage();
  try {
    await use(async (photo) => {
      await page.call('receiveFile', readFileSync(photo.file).toString('base64'), photo.type);
      const { width, height } = fitWithin(photo, EDGE);
      return page.call<ReadBackTimes[]>('timeReadBacks', width, height, ROUNDS);
    });
  } finally {
    await page.close();
  }
}

const photos = readPhotoList(STRESS_PHOTOS).slice(0, PHOTOS);
await withChromium(async (time) => {
  for (const photo of photos) report('Chromium', photo, await time(photo));
});
await withShell(async (time) => {
  for (const photo of photos) report('desktop shell (WebKitGTK)', photo, await time(photo));
});
