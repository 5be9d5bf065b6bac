import type { PixelRecord } from '../pixel-record';
import type { ModuleRequest } from '../wasm/worker-session';

// The page's requests to the pixel tools worker, one reply each: the new pixels or file, or null on any failure.
export type PixelRequest = ModuleRequest &
  (
    | { job: 'reduce'; pixels: PixelRecord; toWidth: number; toHeight: number; whiteMatte: boolean }
    | { job: 'optimisePng'; png: Uint8Array }
  );

export type PixelReply = Uint8Array | null;
