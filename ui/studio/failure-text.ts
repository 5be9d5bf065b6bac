import { isImageError } from '../../pipeline/image-error';
import { entryText, imageErrorText, type CatalogEntry, type ImageErrorText } from '../i18n/deferred-text';

// What the user reads for a failed pipeline call: the text of an ImageError's code, or the caller's generic
// text for any other failure. The platform's own message never reaches the screen.
export function failureText(error: unknown, fallback: 'readError' | 'convertError'): CatalogEntry | ImageErrorText {
  return isImageError(error) ? imageErrorText(error.code) : entryText(fallback);
}
