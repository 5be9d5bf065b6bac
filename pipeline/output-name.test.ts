import { describe, expect, it } from 'vitest';
import type { ImageFormat } from './formats';
import { outputFileName } from './output-name';

describe('outputFileName', () => {
  it.each<[string, ImageFormat, string]>([
    ['holiday.JPG', 'webp', 'holiday-tessmora.webp'],
    ['scan.final.png', 'jpeg', 'scan.final-tessmora.jpg'],
    ['  cover art .jpeg', 'png', 'cover art-tessmora.png'],
    ['.png', 'webp', 'image-tessmora.webp'],
    ['diagram', 'png', 'diagram-tessmora.png'],
    ['notes.', 'jpeg', 'notes.-tessmora.jpg'],
    ['a.b c', 'webp', 'a-tessmora.webp'],
    ['dir/x.a/b', 'png', 'dir/x-tessmora.png'],
    ['photo..jpg', 'png', 'photo.-tessmora.png'],
    ['', 'jpeg', 'image-tessmora.jpg'],
    ['   .jpg', 'jpeg', 'image-tessmora.jpg'],
  ])('%j as %s → %j', (source, format, expected) => {
    expect(outputFileName(source, format)).toBe(expected);
  });

  it.each([
    ['no-break space', '\u00a0'],
    ['byte-order mark', '\ufeff'],
    ['line feed', '\n'],
    ['carriage return', '\r'],
    ['line separator', '\u2028'],
    ['paragraph separator', '\u2029'],
    ['tab', '\t'],
    ['ideographic space', '\u3000'],
    ['em space', '\u2003'],
  ])('trims a %s at both ends of the stem', (_, space) => {
    expect(outputFileName(`${space}cat${space}.png`, 'webp')).toBe('cat-tessmora.webp');
    expect(outputFileName(`${space}${space}.png`, 'webp')).toBe('image-tessmora.webp');
  });

  it('keeps white space inside the stem', () => {
    expect(outputFileName('a\u00a0b.png', 'jpeg')).toBe('a\u00a0b-tessmora.jpg');
  });
});
