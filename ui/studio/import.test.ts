import { describe, expect, it } from 'vitest';
import { fakeFile, fakeWorld, importSized, MIB, shownNoticeText, studioIn, type Failure } from './testing/fakes';

const queueFull = (skipped: number) =>
  `The queue holds up to 24 images. ${skipped} ${skipped === 1 ? 'file was' : 'files were'} skipped.`;

describe('importFiles', () => {
  it('adds the accepted files with ids counted from 1 and reports how many were added', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await studio.importFiles([fakeFile('a.png'), fakeFile('b.jpg')]);
    expect(studio.state.items.map((item) => [item.id, item.file.name])).toEqual([
      [1, 'a.png'],
      [2, 'b.jpg'],
    ]);
    expect(studio.derived.shownNotice?.tone).toBe('info');
    expect(shownNoticeText(studio)).toBe('2 images added.');
    await studio.importFiles([fakeFile('c.webp')]);
    expect(shownNoticeText(studio)).toBe('1 image added.');
    expect(studio.state.items.map((item) => item.id)).toEqual([1, 2, 3]);
  });

  it('does nothing for an empty list: no operation, and the notice stays', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await studio.importFiles([fakeFile('a.png')]);
    const changes: unknown[] = [];
    studio.subscribe(() => changes.push(studio.state));
    await studio.importFiles([]);
    expect(changes).toEqual([]);
    expect(shownNoticeText(studio)).toBe('1 image added.');
  });

  it.each<[string, number, number, number, string]>([
    ['30 files on an empty queue add 24', 0, 30, 24, queueFull(6)],
    ['3 files on a full queue add nothing', 24, 3, 0, queueFull(3)],
    ['2 files where one place is left add 1', 23, 2, 1, queueFull(1)],
  ])('%s', async (_, before, dropped, added, notice) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, before, 1000, 'old');
    world.inspected.length = 0;
    await importSized(studio, dropped, 1000, 'new');
    expect(studio.state.items).toHaveLength(before + added);
    // Files past the capacity are never read.
    expect(world.inspected).toHaveLength(added);
    expect(studio.derived.shownNotice?.tone).toBe('error');
    expect(shownNoticeText(studio)).toBe(notice);
  });

  it('leaves a file above 32 MiB out of the budget test so that it fails for its own size', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 5, 30 * MIB);
    await studio.importFiles([fakeFile('huge.jpg', 40 * MIB)]);
    expect(shownNoticeText(studio)).toBe('huge.jpg · This file exceeds the 32 MiB limit.');
  });

  it('takes a file that brings the queue to exactly 160 MiB, then refuses even a tiny one without reading it', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 5, 30 * MIB);
    await studio.importFiles([fakeFile('ten.png', 10 * MIB)]);
    expect(studio.derived.totalInputBytes).toBe(167_772_160);
    expect(shownNoticeText(studio)).toBe('1 image added.');
    world.inspected.length = 0;
    await studio.importFiles([fakeFile('tiny.png', 1)]);
    expect(world.inspected).toEqual([]);
    expect(shownNoticeText(studio)).toBe('tiny.png · The queue is limited to 160 MiB.');
  });

  it.each<[string, number[], string[], string]>([
    [
      'a file of exactly 32 MiB is tested against the budget',
      [32 * MIB],
      [],
      'f1.png · The queue is limited to 160 MiB.',
    ],
    [
      'files accepted earlier in the same import count',
      [8 * MIB, 8 * MIB],
      ['f1.png'],
      'f2.png · The queue is limited to 160 MiB.',
    ],
  ])('budget: %s', async (_, sizes, added, notice) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 5, 30 * MIB);
    await studio.importFiles(sizes.map((size, index) => fakeFile(`f${index + 1}.png`, size)));
    expect(studio.state.items.slice(5).map((item) => item.file.name)).toEqual(added);
    expect(shownNoticeText(studio)).toBe(notice);
  });

  it('goes on after a file that would pass the budget, so a later smaller file still fits', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 5, 30 * MIB);
    await studio.importFiles([fakeFile('big.png', 20 * MIB), fakeFile('small.png', 5 * MIB)]);
    expect(studio.state.items.at(-1)?.file.name).toBe('small.png');
    expect(shownNoticeText(studio)).toBe('big.png · The queue is limited to 160 MiB.');
  });

  it.each<[Failure, string]>([
    ['unsupported', 'notes.png · Choose a JPG, PNG or WebP image.'],
    ['damaged', 'notes.png · This image is damaged or uses an unsupported encoding.'],
    ['decode', 'notes.png · The image could not be decoded. Check that the file is intact.'],
    ['other', 'notes.png · Could not read this file.'],
  ])('reports a file that fails with %s by its name and the text', async (failure, line) => {
    const world = fakeWorld();
    world.inspectFailures.set('notes.png', failure);
    const studio = studioIn(world);
    await studio.importFiles([fakeFile('a.png'), fakeFile('notes.png'), fakeFile('b.png')]);
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['a.png', 'b.png']);
    expect(shownNoticeText(studio)).toBe(line);
  });

  it('shows four error lines and counts the rest', async () => {
    const world = fakeWorld();
    const names = Array.from({ length: 7 }, (_, index) => `bad-${index + 1}.png`);
    for (const name of names) world.inspectFailures.set(name, 'unsupported');
    const studio = studioIn(world);
    await studio.importFiles(names.map((name) => fakeFile(name)));
    expect(shownNoticeText(studio)).toBe(
      [1, 2, 3, 4].map((n) => `bad-${n}.png · Choose a JPG, PNG or WebP image.`).join('\n') + '\nAnd 3 more files.',
    );
  });

  it('counts the capacity line like a failure line: 30 files whose first five fail', async () => {
    const world = fakeWorld();
    const files = Array.from({ length: 30 }, (_, index) => fakeFile(`f${index + 1}.png`));
    for (const file of files.slice(0, 5)) world.inspectFailures.set(file.name, 'damaged');
    const studio = studioIn(world, 'de');
    await studio.importFiles(files);
    expect(studio.state.items).toHaveLength(24);
    expect(shownNoticeText(studio)).toBe(
      [1, 2, 3, 4]
        .map((n) => `f${n}.png · Das Bild ist beschädigt oder verwendet eine nicht unterstützte Kodierung.`)
        .join('\n') + '\nUnd 2 weitere Dateien.',
    );
  });

  it('shows reading progress over the whole delivered list and adds the items together at the end', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 5, 30 * MIB);
    const seen: [string | null, number, string | null][] = [];
    studio.subscribe(() => seen.push([shownNoticeText(studio), studio.state.items.length, studio.state.busy]));
    await studio.importFiles([fakeFile('a.png', 20 * MIB), fakeFile('b.png'), fakeFile('c.png')]);
    expect(seen).toEqual([
      [null, 5, 'import'],
      // a.png would pass the budget: no progress for it.
      ['Reading image 2 of 3…', 5, 'import'],
      ['Reading image 3 of 3…', 5, 'import'],
      ['Reading image 3 of 3…', 7, 'import'],
      ['a.png · The queue is limited to 160 MiB.', 7, null],
    ]);
  });
});
