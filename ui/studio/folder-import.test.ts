import { describe, expect, it } from 'vitest';
import type { FileDragEvent } from './controller-api';
import type { DroppedItem, FolderEntry } from './dropped-items';
import { folderImages } from './folder-import';
import {
  fakeFile,
  fakeWorld,
  holdInspections,
  importSized,
  shownNoticeText,
  studioIn,
  type FakeWorld,
} from './testing/fakes';

const entry = (name: string, isFile = true): FolderEntry => ({
  name,
  isFile,
  file: () => (isFile ? Promise.resolve(fakeFile(name)) : Promise.reject(new Error('no file'))),
});

const folder = (name: string, entries: FolderEntry[] | Error): DroppedItem => ({
  kind: 'folder',
  folder: { name, entries: () => (entries instanceof Error ? Promise.reject(entries) : Promise.resolve(entries)) },
});

// A drop whose items the fake dependencies hand over as they are.
function dropOf(world: FakeWorld, items: DroppedItem[]): FileDragEvent {
  world.deps.droppedItems = () => items;
  return {
    dataTransfer: { types: ['Files'], files: [] as unknown as FileList, dropEffect: 'copy' },
    preventDefault() {},
  };
}

describe('folderImages', () => {
  it.each<[string, [string, boolean?][], string[], number]>([
    [
      'images in name order: case aside, numbers by value, accents with their letter',
      [['b.png'], ['IMG_10.jpg'], ['IMG_2.JPG'], ['Äpfel.webp'], ['apfel.jpeg'], ['Zebra.PNG']],
      ['apfel.jpeg', 'Äpfel.webp', 'b.png', 'IMG_2.JPG', 'IMG_10.jpg', 'Zebra.PNG'],
      0,
    ],
    [
      'other files and folders counted as skipped, hidden entries passed over',
      [['notes.txt'], ['Day 1', false], ['photo.jpg'], ['.DS_Store'], ['.hidden.jpg'], ['raw.CR2'], ['x.jpg', false]],
      ['photo.jpg'],
      4,
    ],
    ['a name that is only an extension, or has none', [['jpg'], ['png.'], ['gif.gif']], [], 3],
  ])('%s', (_, entries, images, skipped) => {
    const found = folderImages(entries.map(([name, isFile]) => entry(name, isFile)));
    expect({ images: found.images.map((image) => image.name), skipped: found.skipped }).toEqual({ images, skipped });
  });
});

describe('a dropped folder', () => {
  it('imports its images in name order through the same checks, and says in one line how many it skipped', async () => {
    const world = fakeWorld();
    world.inspectFailures.set('b.png', 'damaged');
    const studio = studioIn(world);
    const holiday = folder('Holiday', [
      entry('c.webp'),
      entry('notes.txt'),
      entry('a.jpg'),
      entry('Day 1', false),
      entry('b.png'),
      entry('x.pdf'),
    ]);
    await studio.drop(
      dropOf(world, [
        { kind: 'file', file: fakeFile('first.png') },
        holiday,
        { kind: 'file', file: fakeFile('last.png') },
      ]),
    );
    expect(world.inspected).toEqual(['first.png', 'a.jpg', 'b.png', 'c.webp', 'last.png']);
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['first.png', 'a.jpg', 'c.webp', 'last.png']);
    expect(studio.derived.shownNotice?.tone).toBe('error');
    expect(shownNoticeText(studio)).toBe(
      "b.png · This image is damaged or uses an unsupported encoding.\n3 files in 'Holiday' were skipped.",
    );
    studio.changeLanguage('de');
    expect(shownNoticeText(studio)).toBe(
      'b.png · Das Bild ist beschädigt oder verwendet eine nicht unterstützte Kodierung.\n3 Dateien in \u201eHoliday\u201c wurden übersprungen.',
    );
  });

  it.each<[string, FolderEntry[], string]>([
    [
      'with skipped entries: the count of added images, then the line',
      [entry('a.jpg'), entry('read me.txt')],
      "1 image added.\n1 file in 'Holiday' was skipped.",
    ],
    ['with images only: the count alone', [entry('a.jpg'), entry('.DS_Store')], '1 image added.'],
    ['without images', [entry('a.txt'), entry('b.txt')], "0 images added.\n2 files in 'Holiday' were skipped."],
    ['empty', [], '0 images added.'],
  ])('reports as information when nothing failed: %s', async (_, entries, notice) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await studio.drop(dropOf(world, [folder('Holiday', entries)]));
    expect(studio.derived.shownNotice?.tone).toBe('info');
    expect(shownNoticeText(studio)).toBe(notice);
  });

  it('counts its images against the queue like other files, and reads none past the capacity', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 20, 1000, 'old');
    world.inspected.length = 0;
    const photos = Array.from({ length: 7 }, (_, index) => entry(`photo ${index + 1}.jpg`));
    await studio.drop(dropOf(world, [folder('Holiday', [...photos, entry('a.txt')])]));
    expect(world.inspected).toEqual(['photo 1.jpg', 'photo 2.jpg', 'photo 3.jpg', 'photo 4.jpg']);
    expect(shownNoticeText(studio)).toBe(
      "The queue holds up to 24 images. 3 files were skipped.\n1 file in 'Holiday' was skipped.",
    );
  });

  it('that cannot be listed, or an image that cannot be taken, gets the read error line', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const gone: FolderEntry = { name: 'gone.jpg', isFile: true, file: () => Promise.reject(new Error('gone')) };
    await studio.drop(
      dropOf(world, [folder('Locked', new Error('refused')), folder('Holiday', [gone, entry('a.jpg')])]),
    );
    expect(shownNoticeText(studio)).toBe('Locked · Could not read this file.\ngone.jpg · Could not read this file.');
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['a.jpg']);
  });

  it('shows the lines of at most four folders', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const folders = ['A', 'B', 'C', 'D', 'E'].map((name) => folder(name, [entry('x.txt')]));
    await studio.drop(dropOf(world, folders));
    expect(shownNoticeText(studio)?.split('\n')).toEqual([
      '0 images added.',
      "1 file in 'A' was skipped.",
      "1 file in 'B' was skipped.",
      "1 file in 'C' was skipped.",
      "1 file in 'D' was skipped.",
    ]);
  });

  it('dropped while an operation runs is neither listed nor imported', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const inspecting = holdInspections(world);
    const importing = studio.importFiles([fakeFile('slow.png')]);
    let listed = false;
    const watched: DroppedItem = {
      kind: 'folder',
      folder: {
        name: 'Holiday',
        entries: async () => {
          listed = true;
          return [entry('a.jpg')];
        },
      },
    };
    await studio.drop(dropOf(world, [watched]));
    inspecting.release();
    await importing;
    expect(listed).toBe(false);
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['slow.png']);
  });
});
