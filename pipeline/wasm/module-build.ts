// Each of our WebAssembly modules comes in two builds with the same entries: a plain one, and one compiled with
// 128-bit vector instructions for the engines that have them.
export type ModuleBuild = 'plain' | 'simd';

// A module of one function that returns a 128-bit vector (i8x16.splat of 0, then i8x16.popcnt): an engine that
// validates it runs the SIMD builds.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03, 0x02, 0x01, 0x00,
  0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,
]);

export function preferredBuild(): ModuleBuild {
  return WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';
}

// A build that the page compiled, handed to each worker it starts, which instantiates it: instances of one module
// share its compiled code.
export interface CompiledBuild {
  build: ModuleBuild;
  module: WebAssembly.Module;
}
