import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createInterface, type Interface } from 'node:readline';

export interface MemoryReading {
  // Summed resident bytes: the peak since the previous reading, and now.
  peak: number;
  now: number;
  // CPU seconds the processes used so far.
  cpu: number;
}

// Samples a group of processes with bench/process_memory.py (one sampler for the Node and Python benchmarks): the
// processes whose command line contains `match` and their descendants, only those with `kind` in theirs if given;
// or, with `match` "--pid", the one process whose id is `kind`.
export class ProcessSampler {
  readonly #process: ChildProcessWithoutNullStreams;
  readonly #lines: Interface;
  readonly #replies: ((line: string) => void)[] = [];

  constructor(match: string, kind?: string) {
    this.#process = spawn('/usr/bin/python3', ['-m', 'bench.process_memory', match, ...(kind ? [kind] : [])]);
    this.#lines = createInterface({ input: this.#process.stdout });
    this.#lines.on('line', (line) => this.#replies.shift()?.(line));
  }

  take(): Promise<MemoryReading> {
    return new Promise((resolve) => {
      this.#replies.push((line) => resolve(JSON.parse(line) as MemoryReading));
      this.#process.stdin.write('\n');
    });
  }

  stop(): void {
    this.#process.stdin.end();
    this.#lines.close();
  }
}

export const mebibytes = (bytes: number) => `${Math.round(bytes / 1024 / 1024)} MiB`;
export const kibibytes = (bytes: number) => `${(bytes / 1024).toFixed(0)} KiB`;
