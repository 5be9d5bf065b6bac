import { describe, expect, it } from 'vitest';
import { catalogFor } from './catalogs';
import { entryText, imageErrorText, joinedLines, namedText, renderText, type DeferredText } from './deferred-text';

describe('renderText', () => {
  it.each<[string, DeferredText, string, string]>([
    ['a plain entry', entryText('imageSaved'), 'Image saved.', 'Bild gespeichert.'],
    ['a parameterised entry', entryText('reading', 3, 7), 'Reading image 3 of 7…', 'Bild 3 von 7 wird gelesen …'],
    [
      'an image error code',
      imageErrorText('fileTooLarge'),
      'This file exceeds the 32 MiB limit.',
      'Die Datei ist größer als 32 MiB.',
    ],
    [
      'a file name with an entry',
      namedText('Urlaub · 1.png', entryText('queueBytes')),
      'Urlaub · 1.png · The queue is limited to 160 MiB.',
      'Urlaub · 1.png · Die Liste fasst insgesamt bis zu 160 MiB.',
    ],
    [
      'a file name with an image error',
      namedText('clip.webp', imageErrorText('animated')),
      'clip.webp · Animated images are not supported. Export a still frame first.',
      'clip.webp · Exportiere bei animierten Bildern zuerst ein Einzelbild.',
    ],
  ])('%s', (_, text, english, german) => {
    expect(renderText(text, catalogFor('en'))).toBe(english);
    expect(renderText(text, catalogFor('de'))).toBe(german);
  });

  it('re-words an import notice after a language switch and keeps its file names', () => {
    const notice = joinedLines([
      namedText('big.jpg', imageErrorText('fileTooLarge')),
      namedText('notes.txt', entryText('readError')),
      entryText('queueFull', 24, 6),
      entryText('extraErrors', 2),
    ]);
    // Kept in state as plain data: a copy renders like the original.
    const kept = structuredClone(notice);

    expect(renderText(kept, catalogFor('en'))).toBe(
      [
        'big.jpg · This file exceeds the 32 MiB limit.',
        'notes.txt · Could not read this file.',
        'The queue holds up to 24 images. 6 files were skipped.',
        'And 2 more files.',
      ].join('\n'),
    );
    expect(renderText(kept, catalogFor('de'))).toBe(
      [
        'big.jpg · Die Datei ist größer als 32 MiB.',
        'notes.txt · Diese Datei konnte nicht gelesen werden.',
        'Die Liste fasst bis zu 24 Bilder. 6 Dateien wurden übersprungen.',
        'Und 2 weitere Dateien.',
      ].join('\n'),
    );
    expect(kept).toEqual(notice);
  });
});
