import { catalogFor } from './catalogs';
import type { Language } from './language';
import { documentTitle } from './labels';

// Puts the language, title and description of the active catalog into the document, so that the window title,
// search engines and screen readers follow the interface language.
export function applyLanguageToDocument(language: Language, target: Document = document): void {
  const catalog = catalogFor(language);
  target.documentElement.lang = language;
  target.title = documentTitle(catalog);
  target.querySelector('meta[name="description"]')?.setAttribute('content', catalog.description);
}
