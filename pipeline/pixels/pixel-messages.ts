import type { PixelRecord } from '../pixel-record';
import type { ModuleRequest } from '../wasm/worker-session';

// The page's requests to the pixel tools worker, one reply each: the new pixels or file, or null on any failure.
export type PixelRequest = ModuleRequest &
  (
    | {
        job: 'reduce';
        // The rows `bandFirst` onwards of an image `height` rows high, those the part wanted draws on.
        band: PixelRecord;
        bandFirst: number;
        height: number;
        toWidth: number;
        toHeight: number;
        whiteMatte: boolean;
        // The part of the reduced rows wanted.
        firstRow: number;
        rowCount: number;
      }
    | { job: 'writeAhead'; pixels: PixelRecord }
    | { job: 'optimisePng'; png: Uint8Array }
  );

export type PixelReply = Uint8Array | null;
