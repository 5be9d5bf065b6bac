// Times writeStoredZip on 24 entries totalling 160 MiB in Chromium against a plain copy of the same bytes made in
// the same run, and reports the CRC-32 throughput alone. Run by `make bench`.
import { createServer } from 'vite';
import { launchChromium } from '../e2e/browser/harness/chromium';
import type { ZipWriterTimes } from './zip-writer.page';

const ROUNDS = 5;
const GOAL_RATIO = 3;

const server = await createServer({
  configFile: false,
  root: process.cwd(),
  logLevel: 'error',
  server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
});
await server.listen();
const session = await launchChromium();
try {
  const origin = server.resolvedUrls?.local[0]?.replace(/\/$/, '');
  if (!origin) throw new Error('the benchmark server has no local URL');
  await session.page.goto(`${origin}/e2e/browser/harness/index.html`);
  // A text expression, because this file itself runs through Vite's module runner, which would rewrite import().
  const times = (await session.page.evaluate(
    `import('/bench/zip-writer.page.ts').then((module) => module.measureZipWriter(${ROUNDS}))`,
  )) as ZipWriterTimes;
  report(times);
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
