import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { DIST } from '../../testkit/browser/dist-server';
import { cutOffImages } from '../cut-off-images';
import {
  chooseFiles,
  downloadFrom,
  dropFiles,
  fileFromDisk,
  noticeText,
  startStudioSession,
  type FixtureFile,
  type StudioSession,
} from './harness/studio';

// The whole studio from the built dist/ in Chromium, used as a person would: real photos from Debian's
// wallpaper package, files made by real encoders, downloads read back by real readers.
const FLOWER = photoPath('nature/FreshFlower.jpg'); // 1600 × 1203, 80,905 bytes
const MEADOW = photoPath('nature/GreenMeadow.jpg'); // 1280 × 1024
const ARC = photoPath('abstract/Arc-Colors-Transparent-Wallpaper.png'); // 2140 × 1200, transparent areas
const IMAGEMAGICK = '/usr/bin/convert';

let studio: StudioSession;
let page: Page;
let folder: string;
let notes: string;

// Keeps count of the page's object URLs that are made and not yet released.
const TRACK_OBJECT_URLS = `
  const live = new Set();
  const create = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object) => { const url = create(object); live.add(url); return url; };
  URL.revokeObjectURL = (url) => { live.delete(url); revoke(url); };
  window.liveObjectUrls = live;
`;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
  await page.addInitScript(TRACK_OBJECT_URLS);
  folder = mkdtempSync(join(tmpdir(), 'tessmora-studio-'));
  notes = join(folder, 'notes.txt');
  writeFileSync(notes, 'not an image at all\n');
});

afterAll(async () => {
  await studio?.close();
  rmSync(folder, { recursive: true, force: true });
});

beforeEach(async () => {
  await studio.open();
});

// Small real PNG files, as many as asked for, to fill the queue.
function tiles(count: number): FixtureFile[] {
  const tile = imagemagick(['-size', '40x30', 'gradient:teal-gold'], 'PNG:tile.png');
  return Array.from({ length: count }, (_, i) => ({ name: `tile-${i + 1}.png`, bytes: tile, type: 'image/png' }));
}

async function texts(selector: string): Promise<string[]> {
  return page.locator(selector).allInnerTexts();
}

async function convert(count: number, done = count): Promise<void> {
  await page.getByRole('button', { name: count === 1 ? 'Convert 1 image' : `Convert ${count} images` }).click();
  await page.getByText(`Converted ${done} of ${count} image${count === 1 ? '' : 's'}.`).waitFor();
}

async function chooseFormat(label: 'JPG' | 'PNG' | 'WebP'): Promise<void> {
  await page.locator('.format-option', { hasText: label }).click();
}

async function readDownload(download: Download): Promise<string> {
  const path = await download.path();
  const kept = join(folder, download.suggestedFilename());
  copyFileSync(path, kept);
  return kept;
}

// What ImageMagick reads from a file: its format, size and the colour at a point.
function identify(
  path: string,
  at: [number, number] = [0, 0],
): { format: string; width: number; height: number; pixel: string } {
  const [format = '', width = '', height = '', pixel = ''] = execFileSync(IMAGEMAGICK, [
    path,
    '-auto-orient',
    '-format',
    `%m %w %h %[pixel:p{${at[0]},${at[1]}}]`,
    'info:',
  ])
    .toString()
    .split(' ');
  return { format, width: Number(width), height: Number(height), pixel };
}

describe('the built studio', () => {
  it('brings every file it uses into dist/assets, each content-tagged, and nothing else', () => {
    const names = readdirSync(join(DIST, 'assets')).map((name) => name.replace(/-[\w-]{8}\./, '-TAG.'));
    expect(names.sort()).toEqual([
      'crestmark-TAG.svg',
      'index-TAG.css',
      'index-TAG.js',
      'pixels-TAG.js',
      'pixels-TAG.wasm',
      'pixels.worker-TAG.js',
      'pixels_simd-TAG.js',
      'pixels_simd-TAG.wasm',
      'save-dialog-TAG.js',
      'webp.worker-TAG.js',
      'webp_enc-TAG.js',
      'webp_enc-TAG.wasm',
      'webp_enc_simd-TAG.js',
      'webp_enc_simd-TAG.wasm',
      'write-file-TAG.js',
    ]);
  });
});

describe('adding images', () => {
  const expectFlowerAndArc = async () => {
    expect(await texts('.file-name')).toEqual(['FreshFlower.jpg', 'Arc-Colors-Transparent-Wallpaper.png']);
    expect(await texts('.file-detail')).toEqual(['JPG · 1600 × 1203 · 79 KiB', 'PNG · 2140 × 1200 · 180.8 KiB']);
    expect(await page.locator('.file-detail span').first().getAttribute('title')).toBe('80,905 bytes');
    expect(await page.locator('.count').innerText()).toBe('2 / 24');
    expect(await page.locator('.queue-heading > span').innerText()).toBe('2 images · 259.8 KiB');
    expect(await page.locator('.workspace-empty').count()).toBe(0);
    expect(await page.locator('.workspace-preview .preview-tag').allInnerTexts()).toEqual(['Original']);
    expect(await page.locator('.comparison-range').count()).toBe(0);
    expect(
      await page
        .locator('.thumbnail')
        .evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-pressed'))),
    ).toEqual(['true', 'false']);
    await page.getByRole('button', { name: 'Convert 2 images' }).isEnabled();
  };

  it('takes real photos through the file input and reports the file that is not an image', async () => {
    expect(await page.locator('.workspace-empty').innerText()).toBe(
      'Your preview appears here\nJPG, PNG or WebP · Up to 32 MiB per file',
    );
    expect(await page.getByRole('button', { name: 'Convert images' }).isDisabled()).toBe(true);
    await chooseFiles(page, [FLOWER, notes, ARC]);
    await page.locator('.notice.error').waitFor();
    expect(await noticeText(page)).toBe('notes.txt · Choose a JPG, PNG or WebP image.');
    await expectFlowerAndArc();
    // The file picker is reset after every choice, so the same files can be chosen again.
    expect(await page.locator('.drop-zone input[type=file]').evaluate((input: HTMLInputElement) => input.value)).toBe(
      '',
    );
  });

  it('takes the same files by a drop on the drop zone, and shows the drag while it is over it', async () => {
    const files = [
      fileFromDisk(FLOWER, 'image/jpeg'),
      fileFromDisk(notes, 'text/plain'),
      fileFromDisk(ARC, 'image/png'),
    ];
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['x'], 'x.png', { type: 'image/png' }));
      document
        .querySelector('.drop-button')
        ?.dispatchEvent(new DragEvent('dragenter', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    });
    await page.locator('.drop-zone.dragging').waitFor();
    expect(await page.locator('.drop-button').innerText()).toBe('Drop your images here');
    await page.locator('.drop-button').dispatchEvent('dragleave');
    await page.locator('.drop-zone:not(.dragging)').waitFor();
    expect(await page.locator('.drop-button').innerText()).toBe('Drop images here or browse files');

    const outcome = await dropFiles(page, files);
    expect(outcome).toEqual({ prevented: [true, true, true], dropEffect: 'copy' });
    await page.locator('.notice.error').waitFor();
    expect(await noticeText(page)).toBe('notes.txt · Choose a JPG, PNG or WebP image.');
    expect(await page.locator('.drop-zone').getAttribute('class')).toBe('drop-zone');
    await expectFlowerAndArc();
  });

  it('ignores files dropped beside the drop zone, and keeps the browser from opening them', async () => {
    const outcome = await dropFiles(page, [fileFromDisk(FLOWER, 'image/jpeg')], '.hero');
    expect(outcome).toEqual({ prevented: [false, true, true], dropEffect: 'none' });
    expect(await page.locator('.file-row').count()).toBe(0);
    expect(await noticeText(page)).toBe('');
  });

  it('holds 24 images: further files are skipped with the capacity notice, and the drop button is disabled', async () => {
    const twentySix = tiles(26);
    await dropFiles(page, twentySix);
    await page.getByText('The queue holds up to 24 images. 2 files were skipped.').waitFor();
    expect(await page.locator('.file-row').count()).toBe(24);
    expect(await page.locator('.count').innerText()).toBe('24 / 24');
    expect(await page.locator('.drop-button').isDisabled()).toBe(true);
    // The zone still takes a drop, which ends in the capacity notice.
    await dropFiles(page, twentySix.slice(0, 1));
    await page.getByText('The queue holds up to 24 images. 1 file was skipped.').waitFor();
    expect(await page.locator('.file-row').count()).toBe(24);
  });
});

describe('cut-off files', () => {
  it('are refused with the damaged text through the file input, in English and in German', async () => {
    const cut = cutOffImages();
    const paths = cut.map(({ name, bytes }) => {
      const path = join(folder, name);
      writeFileSync(path, bytes);
      return path;
    });
    await chooseFiles(page, [...paths, FLOWER]);
    await page.getByText('cut-photo.jpg · ').waitFor();
    const lines = (text: string) => cut.map(({ name }) => `${name} · ${text}`).join('\n');
    expect(await noticeText(page)).toBe(lines('This image is damaged or uses an unsupported encoding.'));
    expect(await texts('.file-name')).toEqual(['FreshFlower.jpg']);
    await page.getByLabel('Language').selectOption('de');
    expect(await noticeText(page)).toBe(
      lines('Das Bild ist beschädigt oder verwendet eine nicht unterstützte Kodierung.'),
    );
  });
});

describe('converting', () => {
  it.each([
    ['JPG', null, 'JPEG', [1600, 1203], 'FreshFlower-tessmora.jpg'],
    ['PNG', null, 'PNG', [1600, 1203], 'FreshFlower-tessmora.png'],
    ['WebP', null, 'WEBP', [1600, 1203], 'FreshFlower-tessmora.webp'],
    ['JPG', '800', 'JPEG', [800, 602], 'FreshFlower-tessmora.jpg'],
    ['PNG', '640', 'PNG', [640, 481], 'FreshFlower-tessmora.png'],
    ['WebP', '1000', 'WEBP', [1000, 752], 'FreshFlower-tessmora.webp'],
  ] as const)(
    'makes %s with a long edge of %s, as the row says and a real reader agrees',
    async (label, edge, format, [width, height], name) => {
      await chooseFiles(page, [FLOWER]);
      await page.getByText('1 image added.').waitFor();
      await chooseFormat(label);
      if (edge !== null) {
        await page.locator('.resize-label').click();
        await page.locator('#edge').fill(edge);
      }
      await convert(1);
      expect(await page.getByRole('button', { name: 'Download ZIP' }).count()).toBe(0);
      const resultLine = await page.locator('.file-result').innerText();
      expect(resultLine).toMatch(new RegExp(`^${label} · ${width} × ${height} · [\\d.,]+ (B|KiB|MiB)$`));
      const download = await downloadFrom(page, () => page.getByRole('button', { name: `Download ${name}` }).click());
      expect(download.suggestedFilename()).toBe(name);
      expect(identify(await readDownload(download))).toMatchObject({ format, width, height });
      await page.getByText('Image download started.').waitFor();
    },
  );

  // Each decode of the run waits until the test lets it go, so the test knows which item is in hand.
  const HOLD_DECODES = `
    const decode = window.createImageBitmap.bind(window);
    window.heldDecodes = [];
    window.createImageBitmap = (...args) => new Promise((go) => window.heldDecodes.push(go)).then(() => decode(...args));
  `;
  const releaseDecode = (count: number) =>
    page.evaluate(`new Promise((done) => {
      const wait = () => (window.heldDecodes.length >= ${count} ? done(window.heldDecodes[${count - 1}]()) : setTimeout(wait, 20));
      wait();
    })`);
  // The fill's drawn share of the convert button, once its transition has settled.
  const fillShare = (share: number) =>
    page.waitForFunction(`(() => {
      const fill = document.querySelector('.convert-button .convert-fill');
      const button = document.querySelector('.convert-button');
      return fill !== null && Math.abs(fill.getBoundingClientRect().width / button.getBoundingClientRect().width - ${share}) < 0.01;
    })()`);

  it('fills the convert button with the item in hand and stops after it, keeping what was converted', async () => {
    await chooseFiles(page, [FLOWER, MEADOW, ARC]);
    await page.getByText('3 images added.').waitFor();
    await page.evaluate(HOLD_DECODES);
    await page.getByRole('button', { name: 'Convert 3 images' }).click();
    const convertButton = page.locator('.convert-button');
    const stop = page.getByRole('button', { name: 'Stop' });
    await stop.waitFor();
    // The text and the live region say what they always say; the fill is hidden from assistive technology.
    expect(await convertButton.innerText()).toBe('Converting…');
    expect(await page.locator('.convert-fill').getAttribute('aria-hidden')).toBe('true');
    expect(await texts('.convert-row button')).toEqual(['Converting…', 'Stop']);
    await fillShare(1 / 3);
    await releaseDecode(1);
    await page.getByText('Converting image 2 of 3…').waitFor();
    await fillShare(2 / 3);
    await stop.click();
    expect(await stop.isDisabled()).toBe(true);
    await releaseDecode(2);
    await page.getByText('Stopped. Converted 2 of 3 images.').waitFor();
    expect(await page.locator('.file-result').count()).toBe(2);
    expect(await page.locator('.row-error').count()).toBe(0);
    expect(await stop.count()).toBe(0);
    expect(await page.locator('.convert-fill').count()).toBe(0);
    expect(await convertButton.innerText()).toBe('Convert 3 images');
    expect(await page.evaluate('document.activeElement?.classList.contains("convert-button")')).toBe(true);
    await page.getByLabel('Language').selectOption('de');
    await page.getByText('Gestoppt. 2 von 3 Bildern konvertiert.').waitFor();
  });

  it('names the stop control in German while a run goes on', async () => {
    await studio.open({ language: 'de' });
    await chooseFiles(page, [MEADOW]);
    await page.getByText('1 Bild hinzugefügt.').waitFor();
    await page.evaluate(HOLD_DECODES);
    await page.getByRole('button', { name: '1 Bild konvertieren' }).click();
    await page.getByRole('button', { name: 'Stoppen' }).waitFor();
    expect(await texts('.convert-row button')).toEqual(['Wird konvertiert …', 'Stoppen']);
    await releaseDecode(1);
    await page.getByText('1 von 1 Bild konvertiert.').waitFor();
  });

  it('shows the size badge as smaller, larger (in amber) and same size', async () => {
    // A wallpaper PNG shrinks as JPEG; a well-compressed JPEG photo grows as PNG.
    await chooseFiles(page, [ARC, FLOWER]);
    await page.getByText('2 images added.').waitFor();
    await chooseFormat('JPG');
    await convert(2);
    const badge = page.locator('.file-row', { hasText: 'Arc-Colors' }).locator('.size-badge');
    expect(await badge.innerText()).toMatch(/^\d+(\.\d)?% smaller$/);
    expect(await badge.getAttribute('class')).toBe('size-badge');
    expect(await badge.evaluate((element) => getComputedStyle(element).color)).toBe('rgb(157, 229, 250)');
    await chooseFormat('PNG');
    await convert(2);
    const larger = page.locator('.file-row', { hasText: 'FreshFlower' }).locator('.size-badge');
    expect(await larger.innerText()).toBe('Larger');
    expect(await larger.getAttribute('class')).toBe('size-badge larger');
    expect(await larger.evaluate((element) => getComputedStyle(element).color)).toBe('rgb(255, 218, 171)');

    // A PNG that this browser made comes out of it again byte for byte: the same size.
    const download = await downloadFrom(page, () =>
      page.getByRole('button', { name: 'Download FreshFlower-tessmora.png' }).click(),
    );
    const made = await readDownload(download);
    await page.getByRole('button', { name: 'Clear all' }).click();
    await chooseFiles(page, [made]);
    await page.getByText('1 image added.').waitFor();
    await convert(1);
    expect(await page.locator('.size-badge').innerText()).toBe('Same size');
  });

  it('marks a row whose file went away, and a language switch re-words that row error and an import notice', async () => {
    const doomed = join(folder, 'doomed.jpg');
    copyFileSync(MEADOW, doomed);
    await chooseFiles(page, [doomed, notes]);
    await page.locator('.notice.error').waitFor();
    rmSync(doomed);
    // Converting clears the import notice; the run's outcome replaces it.
    await convert(1, 0);
    expect(await page.locator('.row-error').innerText()).toBe(
      'The image could not be decoded. Check that the file is intact.',
    );
    expect(await noticeText(page)).toBe('Converted 0 of 1 image.');
    await page.getByLabel('Language').selectOption('de');
    expect(await page.locator('.row-error').innerText()).toBe(
      'Das Bild konnte nicht geöffnet werden. Prüfe, ob die Datei intakt ist.',
    );
    expect(await noticeText(page)).toBe('0 von 1 Bild konvertiert.');

    await chooseFiles(page, [notes, FLOWER]);
    await page.locator('.notice.error').waitFor();
    expect(await noticeText(page)).toBe('notes.txt · Wähle ein JPG-, PNG- oder WebP-Bild.');
    await page.getByLabel('Sprache').selectOption('en');
    expect(await noticeText(page)).toBe('notes.txt · Choose a JPG, PNG or WebP image.');
    expect(
      await page.evaluate(() => [document.documentElement.lang, localStorage.getItem('tessmora:language')]),
    ).toEqual(['en', 'en']);
  });

  it('shows, measures and converts a phone photo stored sideways upright, as the browser decodes it', async () => {
    // Stored 400 × 300 with the EXIF orientation "rotate 90° clockwise": upright it is 300 × 400, red above blue.
    const sideways = join(folder, 'phone.jpg');
    execFileSync(IMAGEMAGICK, [
      '-size',
      '300x400',
      'xc:red',
      '-fill',
      'blue',
      '-draw',
      'rectangle 0,200 299,399',
      '-rotate',
      '-90',
      '-quality',
      '92',
      sideways,
    ]);
    execFileSync('exiftool', ['-q', '-overwrite_original', '-n', '-Orientation=6', sideways]);
    expect(execFileSync(IMAGEMAGICK, [sideways, '-format', '%w %h %[orientation]', 'info:']).toString()).toBe(
      '400 300 RightTop',
    );

    await chooseFiles(page, [sideways]);
    await page.getByText('1 image added.').waitFor();
    expect(await page.locator('.file-detail').innerText()).toMatch(/^JPG · 300 × 400 · /);
    const shown = page.locator('.workspace-layer img');
    await shown.evaluate((image: HTMLImageElement) => image.decode());
    expect(await shown.evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight])).toEqual([
      300, 400,
    ]);
    const thumbnail = page.locator('.thumbnail img');
    await thumbnail.evaluate((image: HTMLImageElement) => image.decode());
    expect(await thumbnail.evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight])).toEqual([
      84, 112,
    ]);

    await chooseFormat('PNG');
    await convert(1);
    const download = await downloadFrom(page, () => page.getByRole('button', { name: 'Download PNG' }).click());
    const converted = await readDownload(download);
    expect(identify(converted, [150, 20])).toMatchObject({ format: 'PNG', width: 300, height: 400 });
    expect(identify(converted, [150, 20]).pixel).toMatch(/^s?rgba?\(25[0-5],0,0/);
    expect(identify(converted, [150, 380]).pixel).toMatch(/^s?rgba?\(0,0,25[0-5]/);
  });
});

describe('comparing', () => {
  beforeEach(async () => {
    await chooseFiles(page, [FLOWER, MEADOW]);
    await page.getByText('2 images added.').waitFor();
  });

  it('moves the split by keyboard with its spoken value in English and German, and rings the preview', async () => {
    await convert(2);
    const slider = page.getByRole('slider', { name: 'Compare original and converted images' });
    expect(await page.locator('.workspace-preview .preview-tag').allInnerTexts()).toEqual(['WebP', 'Original']);
    await page.getByRole('button', { name: 'Expand preview' }).focus();
    await page.keyboard.press('Shift+Tab');
    expect(await slider.evaluate((element) => element === document.activeElement)).toBe(true);
    expect(await page.locator('.workspace-preview').evaluate((element) => getComputedStyle(element).outlineStyle)).toBe(
      'solid',
    );
    const spoken = () => page.locator('.comparison-range').getAttribute('aria-valuetext');
    const split = () =>
      page.locator('.workspace-preview').evaluate((element: HTMLElement) => element.style.getPropertyValue('--split'));
    expect([await spoken(), await split()]).toEqual(['50% original', '50%']);
    await page.keyboard.press('ArrowRight');
    expect([await spoken(), await split()]).toEqual(['51% original', '51%']);
    await page.keyboard.press('Home');
    expect(await spoken()).toBe('0% original');
    await page.keyboard.press('End');
    expect(await spoken()).toBe('100% original');
    await page.getByLabel('Language').selectOption('de');
    expect(
      await page.getByRole('slider', { name: 'Original und Ergebnis vergleichen' }).getAttribute('aria-valuetext'),
    ).toBe('100\u00a0% Original');
    await page.getByRole('slider', { name: 'Original und Ergebnis vergleichen' }).focus();
    await page.keyboard.press('Home');
    expect(await spoken()).toBe('0\u00a0% Original');

    // The split belongs to the item: another item starts at 50 again.
    await page.getByRole('button', { name: 'Vorschau für GreenMeadow.jpg' }).click();
    expect(await spoken()).toBe('50\u00a0% Original');
  });

  it('keeps the split when results come and go for the same item', async () => {
    await convert(2);
    await page.locator('.comparison-range').fill('20');
    await chooseFormat('JPG');
    expect(await page.locator('.comparison-range').count()).toBe(0);
    expect(await page.locator('.workspace-preview .preview-tag').allInnerTexts()).toEqual(['Original']);
    await convert(2);
    expect(await page.locator('.comparison-range').getAttribute('aria-valuetext')).toBe('20% original');
    expect(await page.locator('.workspace-preview .preview-tag').allInnerTexts()).toEqual(['JPG', 'Original']);
  });

  it('opens the dialog with focus on its close button, closes it with Escape and opens it again', async () => {
    await page.getByRole('button', { name: 'Expand preview' }).click();
    const dialog = page.getByRole('dialog', { name: 'Image preview' });
    await dialog.waitFor();
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Close preview');
    expect(await dialog.locator('figure').count()).toBe(1);
    expect(await dialog.locator('.preview-grid').getAttribute('class')).toBe('preview-grid');
    expect(await dialog.locator('figcaption').textContent()).toBe('Original 1600 × 1203 · 79 KiB');
    expect(await page.evaluate(() => document.querySelector('dialog')?.matches(':modal'))).toBe(true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await convert(2);
    await page.getByRole('button', { name: 'Expand preview' }).click();
    await dialog.waitFor();
    expect(await dialog.locator('figcaption').allTextContents()).toEqual([
      'Original 1600 × 1203 · 79 KiB',
      expect.stringMatching(/^Converted 1600 × 1203 · [\d.]+ KiB$/),
    ]);
    expect(await dialog.locator('.preview-grid').getAttribute('class')).toBe('preview-grid comparison');
    await page.getByRole('button', { name: 'Close preview' }).click();
    await dialog.waitFor({ state: 'detached' });
  });
});

describe('keyboard focus on hidden inputs', () => {
  const outline = (selector: string) =>
    page.locator(selector).evaluate((element) => getComputedStyle(element).outlineStyle);

  it('rings the card of a format option and the drawn switch', async () => {
    expect(await outline('.format-option:has(input[value=webp]) .format-card')).toBe('none');
    await page.locator('input[name=format][value=png]').focus();
    await page.keyboard.press('ArrowRight');
    expect(await page.locator('input[name=format]:checked').getAttribute('value')).toBe('webp');
    expect(await outline('.format-option:has(input[value=webp]) .format-card')).toBe('solid');
    expect(await outline('.format-option:has(input[value=png]) .format-card')).toBe('none');

    expect(await outline('.switch-ui')).toBe('none');
    await page.locator('input.switch').focus();
    await page.keyboard.press('Space');
    await page.locator('#edge').waitFor();
    expect(await outline('.switch-ui')).toBe('solid');
  });
});

describe('focus after removing', () => {
  beforeEach(async () => {
    await chooseFiles(page, [FLOWER, MEADOW, ARC]);
    await page.getByText('3 images added.').waitFor();
  });

  const focused = () =>
    page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.className);

  it('moves to the next row, else the previous row, else the drop button', async () => {
    await page.getByRole('button', { name: 'Remove GreenMeadow.jpg' }).click();
    expect(await focused()).toBe('Preview Arc-Colors-Transparent-Wallpaper.png');
    await page.getByRole('button', { name: 'Remove Arc-Colors-Transparent-Wallpaper.png' }).click();
    expect(await focused()).toBe('Preview FreshFlower.jpg');
    await page.getByRole('button', { name: 'Remove FreshFlower.jpg' }).click();
    expect(await focused()).toBe('drop-button');
    expect(await page.locator('.queue').count()).toBe(0);
  });

  it('moves to the drop button after "Clear all"', async () => {
    await page.getByRole('button', { name: 'Clear all' }).click();
    expect(await focused()).toBe('drop-button');
    expect(await page.locator('.workspace-empty').count()).toBe(1);
  });

  it('moves to the drop button after "Clear all" on a full queue, whose drop button was disabled', async () => {
    await dropFiles(page, tiles(21));
    await page.getByText('21 images added.').waitFor();
    expect(await page.locator('.drop-button').isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Clear all' }).click();
    expect(await focused()).toBe('drop-button');
  });
});

describe('what assistive technology is told', () => {
  // Chromium's accessibility tree at the element `selector` matches: its description and properties, as screen
  // readers get them.
  async function accessibleNode(
    selector: string,
  ): Promise<{ description: string; properties: Record<string, string> }> {
    const client = await page.context().newCDPSession(page);
    try {
      const { root } = await client.send('DOM.getDocument', { depth: 0 });
      const { nodeId } = await client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { nodes } = await client.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
      const node = nodes[0];
      return {
        description: String(node?.description?.value ?? ''),
        properties: Object.fromEntries((node?.properties ?? []).map(({ name, value }) => [name, String(value.value)])),
      };
    } finally {
      await client.detach();
    }
  }

  it('announces a notice politely and as a whole, from a live region that was there before it', async () => {
    // A live region announces changes only once it exists: it must be there, empty, before the first notice.
    await page
      .locator('.images-panel > :last-child')
      .evaluate((element) => element.setAttribute('data-region', 'empty'));
    expect(await page.locator('[data-region]').innerText()).toBe('');
    expect((await accessibleNode('[data-region]')).properties).toMatchObject({ live: 'polite', atomic: 'true' });
    await chooseFiles(page, [notes, FLOWER]);
    await page.locator('.notice.error').waitFor();
    expect(await page.locator('.notice').evaluate((notice) => notice.parentElement?.getAttribute('data-region'))).toBe(
      'empty',
    );
    expect((await accessibleNode('[data-region]')).properties).toMatchObject({ live: 'polite', atomic: 'true' });
  });

  it.each([
    ['', 'true', 'Enter a whole number from 1 to 8192.'],
    ['0', 'true', 'Enter a whole number from 1 to 8192.'],
    ['12.5', 'true', 'Enter a whole number from 1 to 8192.'],
    ['8192', 'false', 'Aspect ratio stays the same. Smaller images keep their size.'],
  ])('tells of the maximum edge "%s": invalid %s, described by its help text', async (text, invalid, help) => {
    await page.locator('.resize-label').click();
    await page.locator('#edge').fill(text);
    await page.locator('#edge-help', { hasText: help }).waitFor();
    expect(await accessibleNode('#edge')).toMatchObject({ description: help, properties: { invalid } });
  });
});

describe('saving as downloads', () => {
  it('downloads one result and all results as a ZIP archive that real readers accept', async () => {
    await chooseFiles(page, [FLOWER, ARC]);
    await page.getByText('2 images added.').waitFor();
    expect(await page.getByRole('button', { name: 'Download ZIP' }).count()).toBe(0);
    await convert(2);
    const single = await downloadFrom(page, () => page.getByRole('button', { name: 'Download WebP' }).click());
    expect(single.suggestedFilename()).toBe('FreshFlower-tessmora.webp');
    execFileSync('webpinfo', ['-quiet', await readDownload(single)]);
    await page.getByText('Image download started.').waitFor();

    const zip = await downloadFrom(page, () => page.getByRole('button', { name: 'Download ZIP' }).click());
    expect(zip.suggestedFilename()).toBe('tessmora-images.zip');
    const archive = await readDownload(zip);
    await page.getByText('ZIP download started.').waitFor();
    execFileSync('unzip', ['-t', archive]);
    const listed = execFileSync('python3', [
      '-c',
      'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; print(" ".join(z.namelist()))',
      archive,
    ]).toString();
    expect(listed.trim()).toBe('FreshFlower-tessmora.webp Arc-Colors-Transparent-Wallpaper-tessmora.webp');
  });
});

describe('image views', () => {
  // Every live object URL is shown by exactly one image, and every image of the studio shows its own.
  async function urls(): Promise<{ live: number; shown: number; unshown: string[]; shared: number }> {
    return page.evaluate(() => {
      const live = Array.from((window as unknown as { liveObjectUrls: Set<string> }).liveObjectUrls);
      const shown = Array.from(document.images, (image) => image.getAttribute('src') ?? '').filter((src) =>
        src.startsWith('blob:'),
      );
      return {
        live: live.length,
        shown: shown.length,
        unshown: live.filter((url) => !shown.includes(url)),
        shared: shown.length - new Set(shown).size,
      };
    });
  }

  const settled = async (live: number) => {
    await page.waitForFunction(
      (count) => (window as unknown as { liveObjectUrls: Set<string> }).liveObjectUrls.size === count,
      live,
    );
    expect(await urls()).toEqual({ live, shown: live, unshown: [], shared: 0 });
  };

  it('hold one object URL each, released when their bytes change or they go away', async () => {
    await chooseFiles(page, [FLOWER, MEADOW]);
    await page.getByText('2 images added.').waitFor();
    await settled(3); // two thumbnails and the original in the workspace preview
    await convert(2);
    await settled(4); // and the result layer
    await page.getByRole('button', { name: 'Expand preview' }).click();
    await settled(6); // the dialog's original and result have URLs of their own
    await page.keyboard.press('Escape');
    await settled(4);
    await chooseFormat('PNG'); // the results go
    await settled(3);
    await page.getByRole('button', { name: 'Preview GreenMeadow.jpg' }).click();
    await settled(3); // the preview of the other item replaces the first one's
    await page.getByRole('button', { name: 'Remove FreshFlower.jpg' }).click();
    await settled(2);
    await page.getByRole('button', { name: 'Clear all' }).click();
    await settled(0);
  });
});
