import type { PixelRecord } from '../pixel-record';
import type { ModuleRequest } from '../wasm/worker-session';

// The one message the page sends to a WebP worker for each encode; `quality` is 1..100, not divided. A fresh
// worker's first request carries the page's compiled module; without one the worker loads the module itself.
export interface WebpRequest extends ModuleRequest {
  pixels: PixelRecord;
  quality: number;
}

// The worker's one answer: the encoded file, or null on any failure.
export type WebpReply = Uint8Array | null;
