import type { ImageFormat } from '../../pipeline/formats';
import type { Catalog, PlainKey } from './catalog';
import type { Language } from './language';

// Labels that read the same in every interface language.

export const BRAND_NAME = 'Tessmora';

export const FORMAT_LABELS: Readonly<Record<ImageFormat, string>> = { jpeg: 'JPG', png: 'PNG', webp: 'WebP' };

export const FORMAT_CHOICES: readonly { readonly format: ImageFormat; readonly hint: PlainKey }[] = [
  { format: 'jpeg', hint: 'photos' },
  { format: 'png', hint: 'lossless' },
  { format: 'webp', hint: 'web' },
];

// Each choice is named in its own language, whatever the interface language is.
export const LANGUAGE_CHOICES: readonly { readonly language: Language; readonly label: string }[] = [
  { language: 'de', label: 'Deutsch' },
  { language: 'en', label: 'English' },
];

// The word handed to `download` for the archive button.
export const ZIP_LABEL = 'ZIP';

export function documentTitle(catalog: Catalog): string {
  return `${BRAND_NAME} — ${catalog.titleStart} ${catalog.titleEnd}`;
}
