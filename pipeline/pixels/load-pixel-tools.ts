import plainLoaderUrl from '../../build/pixels/pixels.js?url';
import plainModuleUrl from '../../build/pixels/pixels.wasm?url';
import simdLoaderUrl from '../../build/pixels/pixels_simd.js?url';
import simdModuleUrl from '../../build/pixels/pixels_simd.wasm?url';
import { compiledOncePerPage, loadModule, type ModuleFiles } from '../wasm/emscripten-module';
import { preferredBuild, type CompiledBuild, type ModuleBuild } from '../wasm/module-build';
import type { PixelToolsModule } from './pixel-tools-module';

const PIXEL_TOOLS_FILES: ModuleFiles = {
  loaders: { plain: plainLoaderUrl, simd: simdLoaderUrl },
  modules: { plain: plainModuleUrl, simd: simdModuleUrl },
};

export const pixelToolsPageModule = compiledOncePerPage(PIXEL_TOOLS_FILES, preferredBuild);

export function loadPixelTools(build: ModuleBuild, compiled?: CompiledBuild): Promise<PixelToolsModule> {
  return loadModule<PixelToolsModule>(PIXEL_TOOLS_FILES, build, compiled);
}
