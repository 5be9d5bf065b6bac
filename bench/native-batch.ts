import { execFileSync } from 'node:child_process';
import { ProcessSampler } from './process-memory';

export interface NativeTiming {
  ms: number;
  cpuMs: number;
  peakBytes: number;
}

export type NativeJob = 'webp' | 'jpeg' | 'png' | 'thumbnail';

// The single-threaded native reference (bench/native-batch.sh) over a photo folder, with its peak memory.
export async function runNativeBatch(job: NativeJob, maxEdge: number, folder: string): Promise<NativeTiming> {
  const sampler = new ProcessSampler(`native-batch.sh ${job} `);
  try {
    await sampler.take();
    const [ms = NaN, cpuMs = NaN] = execFileSync('bash', ['bench/native-batch.sh', job, String(maxEdge), folder], {
      encoding: 'utf8',
    })
      .trim()
      .split(' ')
      .map(Number);
    return { ms, cpuMs, peakBytes: (await sampler.take()).peak };
  } finally {
    sampler.stop();
  }
}
