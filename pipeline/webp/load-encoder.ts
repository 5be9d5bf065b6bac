import plainLoaderUrl from '../../build/webp/webp_enc.js?url';
import plainModuleUrl from '../../build/webp/webp_enc.wasm?url';
import simdLoaderUrl from '../../build/webp/webp_enc_simd.js?url';
import simdModuleUrl from '../../build/webp/webp_enc_simd.wasm?url';
import type { WebpBuild, WebpEncoderModule, WebpModuleFactory } from './encoder-module';

// The loaders and module files stay separate, content-tagged assets: the loader is imported by URL at run time
// and fetches its module through `locateFile`.
const LOADER_URLS: Record<WebpBuild, string> = { plain: plainLoaderUrl, simd: simdLoaderUrl };

// The loader asks by base name; only the SIMD build's name contains "simd".
function locateModule(baseName: string): string {
  return baseName.includes('simd') ? simdModuleUrl : plainModuleUrl;
}

// Fetches, compiles and instantiates one build in the calling context (a worker, or a page in tests).
export async function loadWebpEncoder(build: WebpBuild): Promise<WebpEncoderModule> {
  const loader = (await import(/* @vite-ignore */ LOADER_URLS[build])) as { default: WebpModuleFactory };
  return await loader.default({ locateFile: locateModule });
}
