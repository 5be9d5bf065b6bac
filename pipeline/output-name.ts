import { OUTPUT_EXTENSIONS, type ImageFormat } from './formats';

// Exactly one extension: a final full stop followed by characters that are not full stops (any others,
// spaces and slashes included).
const LAST_EXTENSION = /\.[^.]+$/;

// Unicode white space and line terminators at either end. String.prototype.trim misses U+0085 (next line).
const OUTER_SPACE = /^[\s\u0085]+|[\s\u0085]+$/g;

// The longest file name, in bytes of UTF-8, that common file systems take (ext4, APFS, NTFS in practice).
export const MAX_FILE_NAME_BYTES = 255;

const utf8 = new TextEncoder();
const characters = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

// `stem` followed by `suffix`, the stem shortened by whole characters (never inside one) so that the name fits
// MAX_FILE_NAME_BYTES; the suffix is always kept.
export function fitFileName(stem: string, suffix: string): string {
  let room = MAX_FILE_NAME_BYTES - utf8.encode(suffix).length;
  if (utf8.encode(stem).length <= room) return stem + suffix;
  let kept = '';
  for (const { segment } of characters.segment(stem)) {
    room -= utf8.encode(segment).length;
    if (room < 0) break;
    kept += segment;
  }
  return kept + suffix;
}

// Names a converted file after its source. Characters that file systems forbid are replaced only when the
// result is saved or packed.
export function outputFileName(sourceName: string, format: ImageFormat): string {
  const stem = sourceName.replace(LAST_EXTENSION, '').replace(OUTER_SPACE, '');
  return fitFileName(stem || 'image', `-tessmora.${OUTPUT_EXTENSIONS[format]}`);
}
