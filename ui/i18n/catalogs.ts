import type { Catalog } from './catalog';
import { catalogDe } from './catalog-de';
import { catalogEn } from './catalog-en';
import type { Language } from './language';

const CATALOGS: Readonly<Record<Language, Catalog>> = { de: catalogDe, en: catalogEn };

// The active catalog is always one language's, never a mix.
export function catalogFor(language: Language): Catalog {
  return CATALOGS[language];
}
