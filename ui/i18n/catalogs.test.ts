import { describe, expect, it } from 'vitest';
import { IMAGE_ERROR_CODES } from '../../pipeline/image-error';
import type { Catalog } from './catalog';
import { catalogFor } from './catalogs';
import { LANGUAGES } from './language';

const NOT_ENTRIES = new Set(['imageErrors', 'fileSize', 'exactSize', 'percent']);
const entryKeys = (catalog: Catalog) => Object.keys(catalog).filter((key) => !NOT_ENTRIES.has(key));
const en = catalogFor('en');
const de = catalogFor('de');
const NBSP = '\u00a0';

describe('catalog shape', () => {
  it('both catalogs have the same 79 entries in the same order', () => {
    expect(entryKeys(en)).toHaveLength(79);
    expect(entryKeys(de)).toEqual(entryKeys(en));
    expect(Object.keys(de)).toEqual(Object.keys(en));
  });

  it.each(LANGUAGES)('%s has a non-empty text for every image error code and no other', (language) => {
    const { imageErrors } = catalogFor(language);
    expect(Object.keys(imageErrors).sort()).toEqual([...IMAGE_ERROR_CODES].sort());
    for (const code of IMAGE_ERROR_CODES) expect(imageErrors[code].trim()).not.toBe('');
  });

  it.each(LANGUAGES)('%s has a non-empty text for every plain entry', (language) => {
    const catalog = catalogFor(language) as unknown as Record<string, unknown>;
    for (const key of entryKeys(catalogFor(language))) {
      const entry = catalog[key];
      if (typeof entry === 'string') expect(entry.trim(), key).not.toBe('');
      else expect(typeof entry, key).toBe('function');
    }
  });

  it.each([
    ['converting', en.converting, 'Converting…', de.converting, 'Wird konvertiert …'],
    ['zipPreparing', en.zipPreparing, 'Preparing the ZIP archive…', de.zipPreparing, 'ZIP-Archiv wird erstellt …'],
  ])('%s uses the single ellipsis character, spaced in German only', (_, english, expectedEn, german, expectedDe) => {
    expect(english).toBe(expectedEn);
    expect(german).toBe(expectedDe);
  });

  it('uses the middle dot in the file help and writes 8192 by each locale', () => {
    expect(en.fileHelp).toBe('JPG, PNG or WebP \u00b7 Up to 32 MiB per file');
    expect(de.fileHelp).toBe('JPG, PNG oder WebP \u00b7 Bis zu 32 MiB pro Datei');
    expect(en.invalidEdge).toBe('Enter a whole number from 1 to 8192.');
    expect(de.invalidEdge).toBe('Gib eine ganze Zahl zwischen 1 und 8.192 ein.');
  });
});

describe('parameterised texts', () => {
  const cases: [string, (catalog: Catalog) => string, string, string][] = [
    ['imageCount(0)', (c) => c.imageCount(0), '0 images', '0 Bilder'],
    ['imageCount(1)', (c) => c.imageCount(1), '1 image', '1 Bild'],
    ['imageCount(2)', (c) => c.imageCount(2), '2 images', '2 Bilder'],
    ['choosePreview', (c) => c.choosePreview('Café 1.jpg'), 'Preview Café 1.jpg', 'Vorschau für Café 1.jpg'],
    ['removeNamed', (c) => c.removeNamed('a.png'), 'Remove a.png', 'a.png entfernen'],
    ['download(format label)', (c) => c.download('WebP'), 'Download WebP', 'WebP herunterladen'],
    ['download(ZIP)', (c) => c.download('ZIP'), 'Download ZIP', 'ZIP herunterladen'],
    ['comparisonValue', (c) => c.comparisonValue(c.percent(0.5)), '50% original', `50${NBSP}% Original`],
    ['smaller', (c) => c.smaller(c.percent(0.625)), '62.5% smaller', `62,5${NBSP}% kleiner`],
    ['convert(0)', (c) => c.convert(0), 'Convert images', 'Bilder konvertieren'],
    ['convert(1)', (c) => c.convert(1), 'Convert 1 image', '1 Bild konvertieren'],
    ['convert(2)', (c) => c.convert(2), 'Convert 2 images', '2 Bilder konvertieren'],
    [
      'queueFull(24, 0)',
      (c) => c.queueFull(24, 0),
      'The queue holds up to 24 images. 0 files were skipped.',
      'Die Liste fasst bis zu 24 Bilder. 0 Dateien wurden übersprungen.',
    ],
    [
      'queueFull(24, 1)',
      (c) => c.queueFull(24, 1),
      'The queue holds up to 24 images. 1 file was skipped.',
      'Die Liste fasst bis zu 24 Bilder. 1 Datei wurde übersprungen.',
    ],
    [
      'queueFull(24, 2)',
      (c) => c.queueFull(24, 2),
      'The queue holds up to 24 images. 2 files were skipped.',
      'Die Liste fasst bis zu 24 Bilder. 2 Dateien wurden übersprungen.',
    ],
    [
      'queueFull(24, 1000)',
      (c) => c.queueFull(24, 1000),
      'The queue holds up to 24 images. 1000 files were skipped.',
      'Die Liste fasst bis zu 24 Bilder. 1000 Dateien wurden übersprungen.',
    ],
    [
      'queueFull(1, 6) keeps the capacity plural',
      (c) => c.queueFull(1, 6),
      'The queue holds up to 1 images. 6 files were skipped.',
      'Die Liste fasst bis zu 1 Bilder. 6 Dateien wurden übersprungen.',
    ],
    ['reading', (c) => c.reading(3, 7), 'Reading image 3 of 7…', 'Bild 3 von 7 wird gelesen …'],
    ['addingDone(0)', (c) => c.addingDone(0), '0 images added.', '0 Bilder hinzugefügt.'],
    ['addingDone(1)', (c) => c.addingDone(1), '1 image added.', '1 Bild hinzugefügt.'],
    ['addingDone(2)', (c) => c.addingDone(2), '2 images added.', '2 Bilder hinzugefügt.'],
    ['addingDone(1000)', (c) => c.addingDone(1000), '1000 images added.', '1000 Bilder hinzugefügt.'],
    ['extraErrors(0)', (c) => c.extraErrors(0), 'And 0 more files.', 'Und 0 weitere Dateien.'],
    ['extraErrors(1)', (c) => c.extraErrors(1), 'And 1 more file.', 'Und 1 weitere Datei.'],
    ['extraErrors(2)', (c) => c.extraErrors(2), 'And 2 more files.', 'Und 2 weitere Dateien.'],
    ['processing', (c) => c.processing(1, 2), 'Converting image 1 of 2…', 'Bild 1 von 2 wird konvertiert …'],
    ['processingDone(1, 1)', (c) => c.processingDone(1, 1), 'Converted 1 of 1 image.', '1 von 1 Bild konvertiert.'],
    ['processingDone(0, 2)', (c) => c.processingDone(0, 2), 'Converted 0 of 2 images.', '0 von 2 Bildern konvertiert.'],
    ['processingDone(1, 2)', (c) => c.processingDone(1, 2), 'Converted 1 of 2 images.', '1 von 2 Bildern konvertiert.'],
    ['processingDone(0, 0)', (c) => c.processingDone(0, 0), 'Converted 0 of 0 images.', '0 von 0 Bildern konvertiert.'],
  ];

  it.each(cases)('%s', (_, make, english, german) => {
    expect(make(en)).toBe(english);
    expect(make(de)).toBe(german);
  });
});
