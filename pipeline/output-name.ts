import { OUTPUT_EXTENSIONS, type ImageFormat } from './formats';

// Exactly one extension: a final full stop followed by characters that are not full stops (any others,
// spaces and slashes included).
const LAST_EXTENSION = /\.[^.]+$/;

// Names a converted file after its source. Characters that file systems forbid are replaced only when the
// result is saved or packed.
export function outputFileName(sourceName: string, format: ImageFormat): string {
  // String.prototype.trim covers Unicode white space, line terminators, U+00A0 and U+FEFF.
  const stem = sourceName.replace(LAST_EXTENSION, '').trim();
  return `${stem || 'image'}-tessmora.${OUTPUT_EXTENSIONS[format]}`;
}
