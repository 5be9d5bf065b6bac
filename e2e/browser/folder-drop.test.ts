import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { dropPaths, startStudioSession, type StudioSession } from './harness/studio';

// Folders dropped on the studio in Chromium, which hands them over as directory entries: their images come in name
// order through the same checks as other files, one level deep, and one line counts what was skipped.
const FLOWER = photoPath('nature/FreshFlower.jpg');
const MEADOW = photoPath('nature/GreenMeadow.jpg');

let studio: StudioSession;
let page: Page;
let place: string;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
  place = mkdtempSync(join(tmpdir(), 'tessmora-folders-'));
});

afterAll(async () => {
  await studio?.close();
  rmSync(place, { recursive: true, force: true });
});

// The notice's lines (its text content keeps their line feeds), once it says `first`.
async function noticeLines(first: string): Promise<string[]> {
  await page.locator('.notice p', { hasText: first }).waitFor();
  return ((await page.locator('.notice p').textContent()) ?? '').split('\n');
}

function folderOf(name: string, files: Record<string, string | null>): string {
  const folder = join(place, name);
  mkdirSync(folder);
  for (const [entry, source] of Object.entries(files)) {
    if (source === null) mkdirSync(join(folder, entry));
    else if (source === '') writeFileSync(join(folder, entry), 'not an image\n');
    else copyFileSync(source, join(folder, entry));
  }
  return folder;
}

describe('a dropped folder', () => {
  it('brings its images in name order, one level deep, and counts what it skipped, in both languages', async () => {
    const holiday = folderOf('Holiday', {
      'IMG_10.jpg': MEADOW,
      'img_2.JPG': FLOWER,
      'notes.txt': '',
      '.hidden.txt': '',
      'Day 1': null,
      'broken.png': '',
    });
    writeFileSync(join(holiday, 'Day 1', 'deeper.jpg'), 'never looked at');
    await studio.open({ language: 'en' });
    await dropPaths(page, [FLOWER, holiday]);
    expect(await noticeLines('broken.png')).toEqual([
      'broken.png · Choose a JPG, PNG or WebP image.',
      "2 files in 'Holiday' were skipped.",
    ]);
    expect(await page.locator('.file-name').allInnerTexts()).toEqual(['FreshFlower.jpg', 'img_2.JPG', 'IMG_10.jpg']);
    await page.locator('.language-control select').selectOption('de');
    expect(await noticeLines('broken.png')).toEqual([
      'broken.png · Wähle ein JPG-, PNG- oder WebP-Bild.',
      '2 Dateien in \u201eHoliday\u201c wurden übersprungen.',
    ]);
  });

  it('tells of its skipped entries beside the count of added images when nothing failed', async () => {
    const trip = folderOf('Trip', { 'a.jpg': FLOWER, 'read me.txt': '' });
    await studio.open({ language: 'en' });
    await dropPaths(page, [trip]);
    expect(await noticeLines('1 image added.')).toEqual(['1 image added.', "1 file in 'Trip' was skipped."]);
    expect(await page.locator('.notice.error').count()).toBe(0);
  });

  it('is looked at no further than 4096 entries', async () => {
    const huge = join(place, 'Huge');
    mkdirSync(huge);
    for (let index = 0; index < 4100; index += 1) writeFileSync(join(huge, `${index}.txt`), '');
    await studio.open({ language: 'en' });
    await dropPaths(page, [huge]);
    expect(await noticeLines('0 images added.')).toEqual(['0 images added.', "4096 files in 'Huge' were skipped."]);
  });
});
