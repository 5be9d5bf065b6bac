import type { WebpEncoderOptions } from './encoder-options';

// What both builds of the encoder module offer once instantiated.
export interface WebpEncoderModule {
  // A new byte array with the complete WebP file, or undefined when libwebp refuses or runs out of memory.
  encode(rgba: Uint8Array, width: number, height: number, options: WebpEncoderOptions): Uint8Array | undefined;
  // The linked libwebp's encoder version, as libwebp packs it (0x010204 for 1.2.4).
  version(): number;
}

export interface WebpModuleArguments {
  // Maps the base name the loader asks for ("webp_enc.wasm" or "webp_enc_simd.wasm") to its URL.
  locateFile?: (baseName: string) => string;
  // The module's bytes, for hosts that cannot fetch (Node).
  wasmBinary?: Uint8Array;
  // Instantiates a module compiled elsewhere with the loader's imports; answers through `receiveInstance` and
  // returns an empty object, the loader's sign that the answer comes later.
  instantiateWasm?: (
    imports: WebAssembly.Imports,
    receiveInstance: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ) => object;
}

// The default export of each loader script.
export type WebpModuleFactory = (args: WebpModuleArguments) => Promise<WebpEncoderModule>;

export type WebpBuild = 'plain' | 'simd';

// A module of one function that returns a 128-bit vector (i8x16.splat of 0, then i8x16.popcnt): an engine that
// validates it runs the SIMD build.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03, 0x02, 0x01, 0x00,
  0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,
]);

export function preferredWebpBuild(): WebpBuild {
  return WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';
}
