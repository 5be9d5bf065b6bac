import { crc32 } from '../export/crc32';
import { writeStoredZip, type ZipEntry } from '../export/zip-writer';

const ENTRY_COUNT = 24;
const TOTAL_BYTES = 160 * 1024 * 1024;
// The most that crypto.getRandomValues fills in one call.
const RANDOM_CHUNK = 65_536;

export interface ZipWriterTimes {
  zipMs: number;
  copyMs: number;
  crcMs: number;
  totalBytes: number;
}

// Entries of unequal sizes that add up to exactly 160 MiB, filled with random bytes.
function makeEntries(): ZipEntry[] {
  const weights = Array.from({ length: ENTRY_COUNT }, (_, i) => 1 + (i % 5));
  const weightSum = weights.reduce((a, b) => a + b, 0);
  let remaining = TOTAL_BYTES;
  return weights.map((weight, i) => {
    const length = i === ENTRY_COUNT - 1 ? remaining : Math.floor((TOTAL_BYTES * weight) / weightSum);
    remaining -= length;
    const data = new Uint8Array(length);
    for (let offset = 0; offset < length; offset += RANDOM_CHUNK)
      crypto.getRandomValues(data.subarray(offset, offset + RANDOM_CHUNK));
    return { name: `photo ${i + 1}-tessmora.webp`, data };
  });
}

// The reference: a plain copy of the same bytes into one fresh buffer, as the writer also has to make.
function copyAll(entries: readonly ZipEntry[], totalBytes: number): Uint8Array {
  const target = new Uint8Array(totalBytes);
  let offset = 0;
  for (const { data } of entries) {
    target.set(data, offset);
    offset += data.length;
  }
  return target;
}

function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

// Best of several interleaved rounds, so both measurements meet the same machine state.
export function measureZipWriter(rounds: number): ZipWriterTimes {
  const entries = makeEntries();
  let sink = 0;
  const best = { zipMs: Infinity, copyMs: Infinity, crcMs: Infinity };
  for (let round = 0; round < rounds; round++) {
    best.zipMs = Math.min(
      best.zipMs,
      timed(() => (sink ^= writeStoredZip(entries).length)),
    );
    best.copyMs = Math.min(
      best.copyMs,
      timed(() => (sink ^= copyAll(entries, TOTAL_BYTES).length)),
    );
    best.crcMs = Math.min(
      best.crcMs,
      timed(() => entries.forEach(({ data }) => (sink ^= crc32(data)))),
    );
  }
  if (sink === 0.5) throw new Error('unreachable: keeps the results alive');
  return { ...best, totalBytes: TOTAL_BYTES };
}
