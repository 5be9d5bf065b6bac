import plainLoaderUrl from '../../build/webp/webp_enc.js?url';
import plainModuleUrl from '../../build/webp/webp_enc.wasm?url';
import simdLoaderUrl from '../../build/webp/webp_enc_simd.js?url';
import simdModuleUrl from '../../build/webp/webp_enc_simd.wasm?url';
import type { WebpBuild, WebpEncoderModule, WebpModuleFactory } from './encoder-module';

// The loaders and module files stay separate, content-tagged assets: the loader is imported by URL at run time
// and fetches its module through `locateFile`.
const LOADER_URLS: Record<WebpBuild, string> = { plain: plainLoaderUrl, simd: simdLoaderUrl };

const MODULE_URLS: Record<WebpBuild, string> = { plain: plainModuleUrl, simd: simdModuleUrl };

// The loader asks by base name; only the SIMD build's name contains "simd".
function locateModule(baseName: string): string {
  return MODULE_URLS[baseName.includes('simd') ? 'simd' : 'plain'];
}

// Fetches and compiles one build's module, compiling as its bytes stream in.
export async function compileWebpModule(build: WebpBuild): Promise<WebAssembly.Module> {
  const response = await fetch(MODULE_URLS[build]);
  if (!response.ok) throw new Error(`the ${build} encoder module could not be fetched`);
  return WebAssembly.compileStreaming(response);
}

// Instantiates one build in the calling context (a worker, or a page in tests): from `compiled` when the caller has
// the build's module already, otherwise from the module file, fetched and compiled here.
export async function loadWebpEncoder(build: WebpBuild, compiled?: WebAssembly.Module): Promise<WebpEncoderModule> {
  const loader = (await import(/* @vite-ignore */ LOADER_URLS[build])) as { default: WebpModuleFactory };
  if (!compiled) return await loader.default({ locateFile: locateModule });
  // The loader waits for `receiveInstance` alone, so a failed instantiation ends the wait here.
  let instantiationFailed: (reason: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (instantiationFailed = reject));
  const loaded = loader.default({
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receiveInstance(instance, compiled), instantiationFailed);
      return {};
    },
  });
  return await Promise.race([loaded, failure]);
}
