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
    ['next line (U+0085), which String.prototype.trim keeps', '\u0085'],
    ['Ogham space mark', '\u1680'],
    ['narrow no-break space', '\u202f'],
    ['medium mathematical space', '\u205f'],
    ['vertical tab', '\v'],
    ['form feed', '\f'],
  ])('trims a %s at both ends of the stem', (_, space) => {
    expect(outputFileName(`${space}cat${space}.png`, 'webp')).toBe('cat-tessmora.webp');
    expect(outputFileName(`${space}${space}.png`, 'webp')).toBe('image-tessmora.webp');
  });

  it('keeps white space inside the stem', () => {
    expect(outputFileName('a\u00a0b.png', 'jpeg')).toBe('a\u00a0b-tessmora.jpg');
  });

  // Most file systems take names of at most 255 bytes of UTF-8.
  const utf8Length = (text: string) => new TextEncoder().encode(text).length;

  it.each<[string, string, ImageFormat, string]>([
    ['ASCII', `${'a'.repeat(300)}.jpg`, 'webp', `${'a'.repeat(241)}-tessmora.webp`],
    ['two-byte letters', `${'é'.repeat(200)}.png`, 'jpeg', `${'é'.repeat(121)}-tessmora.jpg`],
    ['four-byte characters, never split', `${'📷'.repeat(70)}.png`, 'png', `${'📷'.repeat(60)}-tessmora.png`],
    // A family emoji is one character of five code points (18 bytes): it is kept whole or left out whole.
    ['joined emoji, never split', '👨‍👩‍👧'.repeat(20), 'webp', `${'👨‍👩‍👧'.repeat(13)}-tessmora.webp`],
  ])('shortens a long stem at a character boundary so the name fits 255 bytes: %s', (_, source, format, expected) => {
    const name = outputFileName(source, format);
    expect(name).toBe(expected);
    expect(utf8Length(name)).toBeLessThanOrEqual(255);
  });

  it('leaves a name of 255 bytes whole', () => {
    const name = outputFileName(`${'c'.repeat(241)}.png`, 'webp');
    expect(utf8Length(name)).toBe(255);
    expect(name).toBe(`${'c'.repeat(241)}-tessmora.webp`);
  });
});
