import { describe, expect, it } from 'vitest';
import { readStoredZip } from './testing/read-stored-zip';
import { buildZipArchive } from './zip-builder';

async function entriesOf(archive: Blob): Promise<{ name: string; text: string }[]> {
  return readStoredZip(new Uint8Array(await archive.arrayBuffer())).map(({ name, data }) => ({
    name,
    text: new TextDecoder().decode(data),
  }));
}

function results(...names: string[]): { name: string; blob: Blob }[] {
  return names.map((name, i) => ({ name, blob: new Blob([`result ${i}`], { type: 'image/png' }) }));
}

describe('buildZipArchive', () => {
  it.each([
    [
      'names that differ only in case',
      ['cat-tessmora.webp', 'Cat-tessmora.webp', 'cat-tessmora.webp'],
      ['cat-tessmora.webp', 'Cat-tessmora-2.webp', 'cat-tessmora-3.webp'],
    ],
    ['a.png three times', ['a.png', 'a.png', 'a-2.png'], ['a.png', 'a-2.png', 'a-2-2.png']],
    [
      'several dots: the number goes before the last one',
      ['photo.final-tessmora.jpg', 'photo.final-tessmora.jpg'],
      ['photo.final-tessmora.jpg', 'photo.final-tessmora-2.jpg'],
    ],
    ['forbidden characters', ['My:Pic?-tessmora.png'], ['My_Pic_-tessmora.png']],
    [
      'names that collide only once sanitised',
      ['a:b.png', 'a/b.png', 'A_B.PNG'],
      ['a_b.png', 'a_b-2.png', 'A_B-3.PNG'],
    ],
    [
      'ten times x.png',
      Array<string>(10).fill('x.png'),
      ['x.png', ...[2, 3, 4, 5, 6, 7, 8, 9, 10].map((n) => `x-${n}.png`)],
    ],
    // Full mapping: "İ" (U+0130) lower-cases to "i" + U+0307, in every locale.
    ['a dotted capital I against its full lower-case form', ['İ.png', 'i\u0307.png'], ['İ.png', 'i\u0307-2.png']],
    ['an upper-case extension', ['PHOTO.PNG', 'photo.png'], ['PHOTO.PNG', 'photo-2.png']],
    ['a later name reserving nothing', ['b.png', 'b-2.png', 'b.png'], ['b.png', 'b-2.png', 'b-3.png']],
    // Composed (NFC) and decomposed (NFD) forms are one name on file systems that normalise; each keeps its form.
    [
      'names that differ only in normalisation',
      ['Caf\u00e9.png', 'Cafe\u0301.png'],
      ['Caf\u00e9.png', 'Cafe\u0301-2.png'],
    ],
    [
      'names that differ in normalisation and case',
      ['CAFE\u0301.PNG', 'caf\u00e9.png'],
      ['CAFE\u0301.PNG', 'caf\u00e9-2.png'],
    ],
    // A number never pushes a name past the 255 bytes that file systems take: the stem gives way, by whole characters.
    [
      'a numbered name of 255 bytes',
      [`${'a'.repeat(251)}.png`, `${'a'.repeat(251)}.png`],
      [`${'a'.repeat(251)}.png`, `${'a'.repeat(249)}-2.png`],
    ],
    [
      'a numbered name of two-byte letters',
      [`${'é'.repeat(125)}.png`, `${'é'.repeat(125)}.png`],
      [`${'é'.repeat(125)}.png`, `${'é'.repeat(124)}-2.png`],
    ],
  ])('%s', async (_, names, expected) => {
    const archive = await buildZipArchive(results(...names));
    expect(await entriesOf(archive)).toEqual(expected.map((name, i) => ({ name, text: `result ${i}` })));
  });

  it('types the archive as application/zip', async () => {
    const archive = await buildZipArchive(results('a.png', 'b.png'));
    expect(archive.type).toBe('application/zip');
  });

  it('fails with the writer’s error when a name is too long', async () => {
    await expect(buildZipArchive(results(`${'n'.repeat(65_536)}.png`))).rejects.toMatchObject({
      name: 'ZipWriteError',
      code: 11,
    });
  });
});
