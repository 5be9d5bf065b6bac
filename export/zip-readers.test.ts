import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { writeStoredZip, type ZipEntry } from './zip-writer';

// Installed by scripts/install-debian-packages.sh from scripts/debian-packages.txt.
const UNZIP = '/usr/bin/unzip';
const PYTHON = '/usr/bin/python3';

const CLOCK = new Date(2024, 2, 5, 14, 7, 59);

// Deterministic, incompressible-looking bytes (xorshift32), so a reader's CRC check has real work to do.
function noise(length: number, seed: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let x = seed;
  for (let i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

const ENTRIES: ZipEntry[] = [
  { name: 'cat-tessmora.webp', data: noise(3 * 1024 * 1024 + 5, 1) },
  { name: 'Café-tessmora.jpg', data: noise(1024 * 1024, 2) },
  { name: 'Straße am Meer-tessmora.png', data: noise(777, 3) },
  { name: '猫の写真-tessmora.webp', data: noise(65_537, 4) },
  { name: '🐈 emoji-tessmora.png', data: noise(12, 5) },
  { name: 'empty-tessmora.jpg', data: new Uint8Array() },
  { name: 'photo.final-tessmora-2.jpg', data: noise(2 * 1024 * 1024 - 1, 6) },
];

// What Python's zipfile sees: testzip() result and, per entry, its header fields and a digest of its bytes.
const PYTHON_LISTING = `
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    entries = [{
        'name': info.filename,
        'sha256': hashlib.sha256(archive.read(info)).hexdigest(),
        'compressType': info.compress_type,
        'flagBits': info.flag_bits,
        'createSystem': info.create_system,
        'createVersion': info.create_version,
        'extractVersion': info.extract_version,
        'externalAttr': info.external_attr,
        'dateTime': list(info.date_time),
    } for info in archive.infolist()]
    print(json.dumps({'bad': archive.testzip(), 'entries': entries}))
`;

interface PythonListing {
  bad: string | null;
  entries: {
    name: string;
    sha256: string;
    compressType: number;
    flagBits: number;
    createSystem: number;
    createVersion: number;
    extractVersion: number;
    externalAttr: number;
    dateTime: number[];
  }[];
}

function sha256(bytes: Uint8Array): string {
  return createHash('sha256').update(bytes).digest('hex');
}

describe('archives from writeStoredZip in real ZIP readers', () => {
  let folder: string;
  let archivePath: string;

  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'tessmora-zip-'));
    archivePath = join(folder, 'tessmora-images.zip');
    writeFileSync(
      archivePath,
      writeStoredZip(ENTRIES, () => CLOCK),
    );
  });

  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it('pass unzip -t', () => {
    const output = execFileSync(UNZIP, ['-t', archivePath], { encoding: 'utf8' });
    expect(output).toContain(`No errors detected in compressed data of ${archivePath}.`);
    expect(output.match(/^\s+testing: .* OK$/gm)).toHaveLength(ENTRIES.length);
  });

  // Debian's unzip 6.0 shows the names of entries from an MS-DOS host through its OEM code page even when they
  // carry the UTF-8 flag, so the names are checked with Python below and unzip checks the bytes.
  it('extract with unzip to the written bytes, in the written order', () => {
    const extracted = execFileSync(UNZIP, ['-p', archivePath], { maxBuffer: 64 * 1024 * 1024 });
    expect(sha256(extracted)).toBe(sha256(Buffer.concat(ENTRIES.map((e) => e.data))));
  });

  it("pass Python's zipfile testzip() and read back the written names, bytes and header fields", () => {
    const listing = JSON.parse(
      execFileSync(PYTHON, ['-c', PYTHON_LISTING, archivePath], { encoding: 'utf8' }),
    ) as PythonListing;
    expect(listing.bad).toBeNull();
    expect(listing.entries).toEqual(
      ENTRIES.map(({ name, data }) => ({
        name,
        sha256: sha256(data),
        compressType: 0,
        flagBits: /^[\x00-\x7f]*$/.test(name) ? 0 : 0x0800,
        createSystem: 0,
        createVersion: 20,
        extractVersion: 20,
        externalAttr: 0,
        dateTime: [2024, 3, 5, 14, 7, 58],
      })),
    );
  });
});
