import type { WebpBuild } from './encoder-module';

// The pixels of a rendered canvas: width × height × 4 bytes of straight-alpha RGBA, rows top to bottom.
export interface PixelRecord {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}

// The encoder build that the page compiled, handed to every worker it starts.
export interface CompiledEncoder {
  build: WebpBuild;
  module: WebAssembly.Module;
}

// The one message the page sends to a WebP worker; `quality` is 1..100, not divided. `encoder` is absent when the
// page could not compile the module: the worker then loads it itself.
export interface WebpRequest {
  pixels: PixelRecord;
  quality: number;
  encoder?: CompiledEncoder;
}

// The worker's one answer: the encoded file, or null on any failure.
export type WebpReply = Uint8Array | null;
