// The pixels of a rendered canvas: width × height × 4 bytes of straight-alpha RGBA, rows top to bottom.
export interface PixelRecord {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}

// The one message the page sends to a WebP worker; `quality` is 1..100, not divided.
export interface WebpRequest {
  pixels: PixelRecord;
  quality: number;
}

// The worker's one answer: the encoded file, or null on any failure.
export type WebpReply = Uint8Array | null;
