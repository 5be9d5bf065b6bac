// Times writeStoredZip on 24 entries totalling 160 MiB in Chromium against a plain copy of the same bytes made in
// the same run, and reports the CRC-32 throughput alone. Run by `make bench`.
import { callPage, openHarnessAt } from '../testkit/browser/page';
import { startHarnessServer } from '../testkit/browser/server';
import type { ZipWriterTimes } from './zip-writer.page';

const ROUNDS = 5;
const GOAL_RATIO = 3;

const server = await startHarnessServer();
const session = await openHarnessAt(server.origin);
try {
  report(await callPage<ZipWriterTimes>(session.page, '/bench/zip-writer.page.ts', 'measureZipWriter', ROUNDS));
} finally {
  await session.close();
  await server.close();
}

function report({ zipMs, copyMs, crcMs, totalBytes }: ZipWriterTimes): void {
  const ratio = zipMs / copyMs;
  console.log(`ZIP writer, 24 entries of ${totalBytes / 1024 / 1024} MiB in all, Chromium, best of ${ROUNDS}:`);
  console.log(`  writeStoredZip        ${zipMs.toFixed(1).padStart(8)} ms`);
  console.log(`  copy (new buffer+set) ${copyMs.toFixed(1).padStart(8)} ms`);
  console.log(`  ratio                 ${ratio.toFixed(2).padStart(8)} × the copy (goal ≤ ${GOAL_RATIO}×)`);
  console.log(`  CRC-32 alone          ${(totalBytes / (crcMs / 1000) / 1e9).toFixed(2).padStart(8)} GB/s`);
}
