import { describe, expect, it } from 'vitest';
import { readStoredZip } from './testing/read-stored-zip';
import { writeStoredZip, ZipWriteError, type ZipEntry } from './zip-writer';

// 5 March 2024, 14:07:59 local time: time field 0x70FD, date field 0x5865.
const WORKED_CLOCK = () => new Date(2024, 2, 5, 14, 7, 59);

function hex(...parts: string[]): Uint8Array {
  const digits = parts.join('').replace(/\s+/g, '');
  return Uint8Array.from(digits.match(/../g) ?? [], (pair) => parseInt(pair, 16));
}

function ascii(text: string): string {
  return Array.from(text, (c) => c.charCodeAt(0).toString(16).padStart(2, '0')).join('');
}

function u16(archive: Uint8Array, offset: number): number {
  return new DataView(archive.buffer).getUint16(offset, true);
}

function u32(archive: Uint8Array, offset: number): number {
  return new DataView(archive.buffer).getUint32(offset, true);
}

function entry(name: string, data: number[] | Uint8Array = []): ZipEntry {
  return { name, data: Uint8Array.from(data) };
}

describe('writeStoredZip', () => {
  it('writes a.png (3 bytes) and b.png (5 bytes) byte for byte', () => {
    const archive = writeStoredZip([entry('a.png', [1, 2, 3]), entry('b.png', [4, 5, 6, 7, 8])], WORKED_CLOCK);
    const expected = hex(
      // local header of a.png at 0; CRC-32 of 01 02 03 is 0x55BC801D
      '504b0304 1400 0000 0000 fd70 6558 1d80bc55 03000000 03000000 0500 0000',
      ascii('a.png'),
      '010203',
      // local header of b.png at 38; CRC-32 of 04..08 is 0x416BC3A8
      '504b0304 1400 0000 0000 fd70 6558 a8c36b41 05000000 05000000 0500 0000',
      ascii('b.png'),
      '0405060708',
      // central directory at 78
      '504b0102 14 00 1400 0000 0000 fd70 6558 1d80bc55 03000000 03000000 0500 0000 0000 0000 0000 00000000 00000000',
      ascii('a.png'),
      '504b0102 14 00 1400 0000 0000 fd70 6558 a8c36b41 05000000 05000000 0500 0000 0000 0000 0000 00000000 26000000',
      ascii('b.png'),
      // end record at 180: 2 entries, directory of 102 bytes at 78
      '504b0506 0000 0000 0200 0200 66000000 4e000000 0000',
    );
    expect(archive.length).toBe(202);
    expect(archive).toEqual(expected);
  });

  it('writes zero entries as the 22-byte end record alone', () => {
    expect(writeStoredZip([], WORKED_CLOCK)).toEqual(hex('504b0506', '00'.repeat(18)));
  });

  it('gives an empty entry CRC 0, both sizes 0, both headers and its name', () => {
    const archive = writeStoredZip([entry('empty.png')], WORKED_CLOCK);
    const central = 30 + 9;
    expect(archive.length).toBe(22 + 76 + 2 * 9);
    expect([u32(archive, 0), u32(archive, central)]).toEqual([0x04034b50, 0x02014b50]);
    expect([u32(archive, 14), u32(archive, 18), u32(archive, 22)]).toEqual([0, 0, 0]);
    expect([u32(archive, central + 16), u32(archive, central + 20), u32(archive, central + 24)]).toEqual([0, 0, 0]);
    expect(readStoredZip(archive)).toEqual([{ name: 'empty.png', flag: 0, data: new Uint8Array() }]);
  });

  it.each([
    ['an ASCII name', 'plain.jpg', 0, 9],
    ['an accented name', 'Café.jpg', 0x0800, 9],
    ['a name outside the BMP', '🐈.png', 0x0800, 8],
    ['a name with U+007F', 'a\u007f.png', 0, 6],
  ])('flags %s only when it is not ASCII, in both headers', (_, name, flag, nameLength) => {
    const archive = writeStoredZip([entry(name, [7])], WORKED_CLOCK);
    const central = 30 + nameLength + 1;
    expect(u16(archive, 6)).toBe(flag);
    expect(u16(archive, central + 8)).toBe(flag);
    expect(u16(archive, 26)).toBe(nameLength);
    expect(u16(archive, central + 28)).toBe(nameLength);
  });

  it.each([
    ['the worked example', new Date(2024, 2, 5, 14, 7, 59), 0x70fd, 0x5865],
    ['an odd second, stored as the even one below', new Date(2024, 2, 5, 0, 0, 59), 29, 0x5865],
    ['the first day accepted', new Date(1980, 0, 1, 0, 0, 0), 0, 0x0021],
    ['the last day accepted', new Date(2099, 11, 31, 23, 59, 58), 0xbf7d, 0xef9f],
  ])('stamps %s in DOS time and date', (_, now, time, date) => {
    const archive = writeStoredZip([entry('a.png', [1])], () => now);
    expect([u16(archive, 10), u16(archive, 12)]).toEqual([time, date]);
    expect([u16(archive, 36 + 12), u16(archive, 36 + 14)]).toEqual([time, date]);
  });

  it.each([1979, 2100])('refuses the year %i with code 10', (year) => {
    const write = () => writeStoredZip([entry('a.png', [1])], () => new Date(year, 5, 15, 12, 0, 0));
    expect(write).toThrow(ZipWriteError);
    expect(write).toThrow(expect.objectContaining({ code: 10, message: 'date not in range 1980-2099' }));
  });

  it('refuses a name of 65,536 UTF-8 bytes with code 11 and accepts 65,535', () => {
    const write = (name: string) => writeStoredZip([entry(name, [1])], WORKED_CLOCK);
    expect(() => write('é'.repeat(32_768))).toThrow(
      expect.objectContaining({ code: 11, message: 'filename too long' }),
    );
    expect(() => write('é'.repeat(32_767) + 'x')).not.toThrow();
  });

  it('refuses a long name before reading the clock', () => {
    let reads = 0;
    const write = () =>
      writeStoredZip([entry('a.png'), entry('b'.repeat(65_536))], () => {
        reads++;
        return new Date(2024, 0, 1);
      });
    expect(write).toThrow(expect.objectContaining({ code: 11 }));
    expect(reads).toBe(0);
  });

  it('keeps the given order in the local section and the central directory', () => {
    const names = ['zebra.png', 'apple.png', 'Mango.png', 'banana.png'];
    const archive = writeStoredZip(
      names.map((name, i) => entry(name, [i, i, i])),
      WORKED_CLOCK,
    );
    expect(readStoredZip(archive).map((e) => [e.name, Array.from(e.data)])).toEqual(
      names.map((name, i) => [name, [i, i, i]]),
    );
    const localOrder = names.map((name) => new TextDecoder().decode(archive).indexOf(name));
    expect(localOrder).toEqual([...localOrder].sort((a, b) => a - b));
    expect(u32(archive, archive.length - 6)).toBe(names.reduce((sum, name) => sum + 30 + name.length + 3, 0));
  });

  it('has exactly 22 + Σ(76 + 2 × name length + data length) bytes', () => {
    const entries = [entry('x.png', new Uint8Array(1000)), entry('Ünïcode.webp', new Uint8Array(17)), entry('e.jpg')];
    const size = entries.reduce((sum, e) => sum + 76 + 2 * new TextEncoder().encode(e.name).length + e.data.length, 22);
    expect(writeStoredZip(entries, WORKED_CLOCK).length).toBe(size);
  });

  describe('past the limits of its 16- and 32-bit fields', () => {
    // Entries whose data only claims a length: the writer refuses them before it reads or copies any byte, so no
    // 4 GiB buffer is needed to show it.
    const claiming = (name: string, length: number): ZipEntry => ({ name, data: { length } as unknown as Uint8Array });

    it('writes 65,535 entries and refuses a 65,536th instead of wrapping the count', () => {
      const names = Array.from({ length: 65_536 }, (_, i) => entry(`${i}.png`));
      const archive = writeStoredZip(names.slice(0, 65_535), WORKED_CLOCK);
      expect(u16(archive, archive.length - 22 + 8)).toBe(65_535);
      expect(() => writeStoredZip(names, WORKED_CLOCK)).toThrow(
        expect.objectContaining({ name: 'ZipWriteError', code: 12 }),
      );
    }, 60_000); // 65,535 entries take a while on a busy machine

    it.each([
      ['an entry of 4 GiB', [claiming('a.png', 2 ** 32)]],
      [
        'an entry one byte short of 4 GiB, whose size field would read as a ZIP64 marker',
        [claiming('a.png', 2 ** 32 - 1)],
      ],
      [
        'two entries whose second starts past 4 GiB',
        [claiming('a.png', 2 ** 31), claiming('b.png', 2 ** 31), entry('c.png')],
      ],
      ['a central directory that would start past 4 GiB', [claiming('a.png', 2 ** 32 - 30)]],
    ])('refuses %s instead of wrapping a 32-bit field', (_, entries) => {
      expect(() => writeStoredZip(entries, WORKED_CLOCK)).toThrow(
        expect.objectContaining({ name: 'ZipWriteError', code: 13 }),
      );
    });

    it('names each limit in its message', () => {
      expect([new ZipWriteError(12).message, new ZipWriteError(13).message]).toEqual([
        'more than 65535 entries',
        'archive of 4 GiB or more',
      ]);
    });
  });
});
