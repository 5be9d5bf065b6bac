// The pixels of a drawn image: width × height × 4 bytes of straight-alpha RGBA, rows top to bottom.
export interface PixelRecord {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}
