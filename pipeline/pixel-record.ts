// The pixels of a drawn image: width × height × 4 bytes of straight-alpha RGBA, rows top to bottom.
export interface PixelRecord {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}

// An image whose rows are read on request: rows `first` to `end` (not included) as straight-alpha RGBA, in a buffer
// of their own.
export interface PixelRows {
  width: number;
  height: number;
  read(first: number, end: number): Uint8ClampedArray<ArrayBuffer>;
}
