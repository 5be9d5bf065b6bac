import plainLoaderUrl from '../../build/webp/webp_enc.js?url';
import plainModuleUrl from '../../build/webp/webp_enc.wasm?url';
import simdLoaderUrl from '../../build/webp/webp_enc_simd.js?url';
import simdModuleUrl from '../../build/webp/webp_enc_simd.wasm?url';
import { compiledOncePerPage, loadModule, type ModuleFiles } from '../wasm/emscripten-module';
import { preferredBuild, type CompiledBuild, type ModuleBuild } from '../wasm/module-build';
import type { WebpEncoderModule } from './encoder-module';

const WEBP_FILES: ModuleFiles = {
  loaders: { plain: plainLoaderUrl, simd: simdLoaderUrl },
  modules: { plain: plainModuleUrl, simd: simdModuleUrl },
};

// The encoder build the SIMD probe picks, compiled once for the page.
export const webpPageModule = compiledOncePerPage(WEBP_FILES, preferredBuild);

// Instantiates one build in the calling context (a worker, or a page in tests), from the page's compiled module
// when there is one.
export function loadWebpEncoder(build: ModuleBuild, compiled?: CompiledBuild): Promise<WebpEncoderModule> {
  return loadModule<WebpEncoderModule>(WEBP_FILES, build, compiled);
}
