// A small reader for the tests: walks the central directory of a stored archive and returns each entry's name,
// flag word and bytes as the local record holds them.
export interface ListedEntry {
  name: string;
  flag: number;
  data: Uint8Array;
}

export function readStoredZip(archive: Uint8Array): ListedEntry[] {
  const view = new DataView(archive.buffer, archive.byteOffset, archive.byteLength);
  const end = archive.length - 22;
  if (view.getUint32(end, true) !== 0x06054b50) throw new Error('no end record in the last 22 bytes');
  const count = view.getUint16(end + 10, true);
  let central = view.getUint32(end + 16, true);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const entries: ListedEntry[] = [];
  for (let i = 0; i < count; i++) {
    if (view.getUint32(central, true) !== 0x02014b50) throw new Error(`no central header at ${central}`);
    const nameLength = view.getUint16(central + 28, true);
    const local = view.getUint32(central + 42, true);
    if (view.getUint32(local, true) !== 0x04034b50) throw new Error(`no local header at ${local}`);
    const size = view.getUint32(local + 18, true);
    const dataStart = local + 30 + view.getUint16(local + 26, true);
    entries.push({
      name: decoder.decode(archive.subarray(central + 46, central + 46 + nameLength)),
      flag: view.getUint16(central + 8, true),
      data: archive.slice(dataStart, dataStart + size),
    });
    central += 46 + nameLength;
  }
  return entries;
}
