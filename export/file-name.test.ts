import { describe, expect, it } from 'vitest';
import { sanitizeFileName } from './file-name';

describe('sanitizeFileName', () => {
  it.each([
    ['slash, backslash and colon', 'a/b\\c:d.png', 'a_b_c_d.png'],
    ['the other forbidden characters', '<x>"y|z?*.jpg', '_x__y_z__.jpg'],
    ['question mark and colon in a result name', 'My:Pic?-tessmora.png', 'My_Pic_-tessmora.png'],
    ['tab, line feed, NUL and U+001F', 'a\tb\nc\u0000d\u001f.png', 'a_b_c_d_.png'],
    ['U+007F, spaces, dots and non-ASCII, which stay', ' Café\u007f .. 猫 .webp', ' Café\u007f .. 猫 .webp'],
    ['leading and trailing dots, which stay', '..hidden.', '..hidden.'],
    ['a reserved device name, which stays', 'CON.png', 'CON.png'],
  ])('%s', (_, name, expected) => {
    expect(sanitizeFileName(name)).toBe(expected);
    expect(sanitizeFileName(name)).toHaveLength(name.length);
  });
});
