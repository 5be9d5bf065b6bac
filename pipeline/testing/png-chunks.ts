// Hand-made PNG structures for edge cases that real encoders never write (cut chunks, chunks out of place).
// CRCs are left zero: the header reader does not check them.

export const PNG_SIGNATURE = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a);

export function pngChunk(tag: string, data: Uint8Array = new Uint8Array(0), declaredLength = data.length): Uint8Array {
  const chunk = new Uint8Array(12 + data.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, declaredLength >>> 0);
  for (let i = 0; i < 4; i += 1) chunk[4 + i] = tag.charCodeAt(i);
  chunk.set(data, 8);
  return chunk;
}

export function ihdr(width: number, height: number): Uint8Array {
  const data = new Uint8Array(13);
  const view = new DataView(data.buffer);
  view.setUint32(0, width >>> 0);
  view.setUint32(4, height >>> 0);
  data[8] = 8; // bit depth
  data[9] = 6; // RGBA
  return pngChunk('IHDR', data);
}

export function concatBytes(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

export function pngFile(...chunks: Uint8Array[]): Uint8Array {
  return concatBytes(PNG_SIGNATURE, ...chunks);
}

export interface PngChunkView {
  tag: string;
  start: number;
  end: number;
}

// Lists the chunks of a well-formed PNG, so tests can insert, cut or corrupt them.
export function listPngChunks(png: Uint8Array): PngChunkView[] {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const chunks: PngChunkView[] = [];
  for (let p = 8; p + 12 <= png.length;) {
    const end = p + 12 + view.getUint32(p);
    chunks.push({ tag: String.fromCharCode(...png.subarray(p + 4, p + 8)), start: p, end });
    p = end;
  }
  return chunks;
}

// A copy of `png` with `extra` inserted right after its IHDR chunk (offset 33).
export function insertAfterIhdr(png: Uint8Array, extra: Uint8Array): Uint8Array {
  return concatBytes(png.subarray(0, 33), extra, png.subarray(33));
}

export function animationControlChunk(frames = 2): Uint8Array {
  const data = new Uint8Array(8);
  new DataView(data.buffer).setUint32(0, frames);
  return pngChunk('acTL', data);
}
