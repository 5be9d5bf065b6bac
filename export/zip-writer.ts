import { crc32 } from './crc32';

// One archive member: a bare file name and its bytes.
export interface ZipEntry {
  readonly name: string;
  readonly data: Uint8Array;
}

export type ZipWriteErrorCode = 10 | 11 | 12 | 13;

const MESSAGES: Readonly<Record<ZipWriteErrorCode, string>> = {
  10: 'date not in range 1980-2099',
  11: 'filename too long',
  12: 'more than 65535 entries',
  13: 'archive of 4 GiB or more',
};

export class ZipWriteError extends Error {
  override readonly name = 'ZipWriteError';
  readonly code: ZipWriteErrorCode;

  constructor(code: ZipWriteErrorCode) {
    super(MESSAGES[code]);
    this.code = code;
  }
}

// Reads the local date and time; tests hand in a fixed one.
export type Clock = () => Date;

const LOCAL_HEADER_SIZE = 30;
const CENTRAL_HEADER_SIZE = 46;
const END_RECORD_SIZE = 22;
const MAX_NAME_BYTES = 0xffff;
// Without ZIP64 records the entry count has 16 bits, and sizes and offsets have 32 bits, whose all-ones value
// readers take as a pointer to a ZIP64 record: anything larger would wrap into a corrupt archive.
const MAX_ENTRIES = 0xffff;
const MAX_FIELD_VALUE = 0xffffffff - 1;
// Version 2.0 although the entries are only stored: common readers expect at least this.
const VERSION = 20;
const UTF8_NAME_FLAG = 0x0800;
const FIRST_YEAR = 1980;
// The 7-bit year field could hold 2107; 2099 keeps to the range that DOS-date readers agree on.
const LAST_YEAR = 2099;

interface PlannedEntry {
  readonly nameBytes: Uint8Array;
  readonly data: Uint8Array;
  readonly flag: number;
  readonly offset: number;
}

interface DosStamp {
  readonly time: number;
  readonly date: number;
}

function dosStamp(now: Date): DosStamp {
  const year = now.getFullYear();
  if (year < FIRST_YEAR || year > LAST_YEAR) throw new ZipWriteError(10);
  return {
    time: (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >>> 1),
    date: ((year - FIRST_YEAR) << 9) | ((now.getMonth() + 1) << 5) | now.getDate(),
  };
}

// Packs the entries, in the given order and uncompressed, into one ZIP archive. The exact size is known before
// anything is written, so the archive is one buffer and each entry's data is copied exactly once.
export function writeStoredZip(entries: readonly ZipEntry[], clock: Clock = () => new Date()): Uint8Array<ArrayBuffer> {
  if (entries.length > MAX_ENTRIES) throw new ZipWriteError(12);
  const encoder = new TextEncoder();
  const planned: PlannedEntry[] = [];
  let localOffset = 0;
  let total = 0;
  for (const { name, data } of entries) {
    const nameBytes = encoder.encode(name);
    if (nameBytes.length > MAX_NAME_BYTES) throw new ZipWriteError(11);
    // Checked for every entry before any byte of data is read: the entry's sizes, and where the next entry or the
    // central directory would start.
    if (
      data.length > MAX_FIELD_VALUE ||
      localOffset + LOCAL_HEADER_SIZE + nameBytes.length + data.length > MAX_FIELD_VALUE
    ) {
      throw new ZipWriteError(13);
    }
    // A name is non-ASCII exactly when its UTF-8 form is longer than its UTF-16 form.
    const flag = nameBytes.length === name.length ? 0 : UTF8_NAME_FLAG;
    planned.push({ nameBytes, data, flag, offset: localOffset });
    localOffset += LOCAL_HEADER_SIZE + nameBytes.length + data.length;
    total += LOCAL_HEADER_SIZE + CENTRAL_HEADER_SIZE + 2 * nameBytes.length + data.length;
  }

  const archive = new Uint8Array(total + END_RECORD_SIZE);
  const view = new DataView(archive.buffer);
  const centralOffset = localOffset;
  let central = centralOffset;
  // Fields that are 0 keep the buffer's zero fill.
  for (const { nameBytes, data, flag, offset } of planned) {
    const { time, date } = dosStamp(clock());
    const crc = crc32(data);

    view.setUint32(offset, 0x04034b50, true);
    view.setUint16(offset + 4, VERSION, true);
    view.setUint16(offset + 6, flag, true);
    view.setUint16(offset + 10, time, true);
    view.setUint16(offset + 12, date, true);
    view.setUint32(offset + 14, crc, true);
    view.setUint32(offset + 18, data.length, true);
    view.setUint32(offset + 22, data.length, true);
    view.setUint16(offset + 26, nameBytes.length, true);
    archive.set(nameBytes, offset + LOCAL_HEADER_SIZE);
    archive.set(data, offset + LOCAL_HEADER_SIZE + nameBytes.length);

    view.setUint32(central, 0x02014b50, true);
    // Made by version 2.0 on host 0 (MS-DOS): readers then apply no Unix permission bits.
    view.setUint8(central + 4, VERSION);
    view.setUint16(central + 6, VERSION, true);
    view.setUint16(central + 8, flag, true);
    view.setUint16(central + 12, time, true);
    view.setUint16(central + 14, date, true);
    view.setUint32(central + 16, crc, true);
    view.setUint32(central + 20, data.length, true);
    view.setUint32(central + 24, data.length, true);
    view.setUint16(central + 28, nameBytes.length, true);
    view.setUint32(central + 42, offset, true);
    archive.set(nameBytes, central + CENTRAL_HEADER_SIZE);
    central += CENTRAL_HEADER_SIZE + nameBytes.length;
  }

  view.setUint32(central, 0x06054b50, true);
  view.setUint16(central + 8, planned.length, true);
  view.setUint16(central + 10, planned.length, true);
  view.setUint32(central + 12, central - centralOffset, true);
  view.setUint32(central + 16, centralOffset, true);
  return archive;
}
