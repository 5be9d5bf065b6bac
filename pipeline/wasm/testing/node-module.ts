import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import type { EmscriptenFactory } from '../emscripten-module';
import type { ModuleBuild } from '../module-build';

// Node has neither window nor worker, but a loader runs anywhere once it is handed its module's bytes. `base` is
// the module's file name in `folder` without the build's suffix, as `make` builds it (build/webp/webp_enc).
export async function loadModuleInNode<Entries>(folder: string, base: string, build: ModuleBuild): Promise<Entries> {
  const path = resolve(folder, build === 'simd' ? `${base}_simd` : base);
  const loader = (await import(/* @vite-ignore */ pathToFileURL(`${path}.js`).href)) as {
    default: EmscriptenFactory<Entries>;
  };
  return await loader.default({ wasmBinary: new Uint8Array(readFileSync(`${path}.wasm`)) });
}
