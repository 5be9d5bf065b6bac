// Times the encoder module inside a Chromium worker, without the module's compile time: one encode warms it up,
// then the best of `repeats` encodes counts.
import type { ModuleBuild } from '../pipeline/wasm/module-build';
import { webpOptions } from '../pipeline/webp/encoder-options';
import { loadWebpEncoder } from '../pipeline/webp/load-encoder';

export interface WorkerTiming {
  build: ModuleBuild;
  width: number;
  height: number;
  data: Uint8Array;
  quality: number;
  repeats: number;
}

self.addEventListener('message', (event: MessageEvent<WorkerTiming>) => {
  const { build, width, height, data, quality, repeats } = event.data;
  void loadWebpEncoder(build).then((encoder) => {
    let best = Infinity;
    for (let i = -1; i < repeats; i += 1) {
      const start = performance.now();
      const encoded = encoder.encode(data, width, height, webpOptions(quality));
      if (i >= 0) best = Math.min(best, performance.now() - start);
      if (!encoded) throw new Error('the encoder refused the photo');
    }
    self.postMessage(best);
  });
});
