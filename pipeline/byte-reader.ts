// Reads numbers and tags at offsets of a file's bytes. Every read is bounds-checked by the callers; `byte` makes
// an out-of-range read visible as a fault instead of a silent undefined.
export class ByteReader {
  private readonly view: DataView;

  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  get length(): number {
    return this.bytes.length;
  }

  byte(offset: number): number {
    return this.view.getUint8(offset);
  }

  u16be(offset: number): number {
    return this.view.getUint16(offset, false);
  }

  u16le(offset: number): number {
    return this.view.getUint16(offset, true);
  }

  u24le(offset: number): number {
    return this.byte(offset) | (this.byte(offset + 1) << 8) | (this.byte(offset + 2) << 16);
  }

  u32be(offset: number): number {
    return this.view.getUint32(offset, false);
  }

  u32le(offset: number): number {
    return this.view.getUint32(offset, true);
  }

  // A tag that would reach past the data does not stand there.
  tagAt(offset: number, tag: string): boolean {
    if (offset + tag.length > this.bytes.length) return false;
    for (let i = 0; i < tag.length; i += 1) {
      if (this.bytes[offset + i] !== tag.charCodeAt(i)) return false;
    }
    return true;
  }
}
