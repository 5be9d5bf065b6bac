import { isLanguage, type Language } from './language';

export const LANGUAGE_STORAGE_KEY = 'tessmora:language';

export interface LanguageStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// Where the language preference comes from. Storage is reached through a function because merely touching the
// web view's storage throws where it is refused.
export interface LanguageSources {
  readonly storage: () => LanguageStorage | undefined;
  // The preferred-language list followed by the single preferred language.
  readonly preferredLanguages: () => readonly string[];
}

export const browserLanguageSources: LanguageSources = {
  storage: () => globalThis.localStorage,
  preferredLanguages: () => {
    const platform = globalThis.navigator;
    if (!platform) return [];
    return [...(platform.languages ?? []), platform.language];
  },
};

// A stored choice wins; otherwise the first German or English entry of the platform's preferences decides, and
// English is the fallback. The result is not stored: only a choice the user makes is.
export function chooseStartLanguage(sources: LanguageSources = browserLanguageSources): Language {
  const stored = readStoredLanguage(sources);
  if (isLanguage(stored)) return stored;
  for (const tag of sources.preferredLanguages()) {
    const primary = tag.toLowerCase().split('-')[0];
    if (isLanguage(primary)) return primary;
  }
  return 'en';
}

// Keeps the user's choice for later runs; a storage that is missing, full or refused only loses the memory.
export function rememberLanguage(language: Language, sources: LanguageSources = browserLanguageSources): void {
  try {
    sources.storage()?.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // The language still changes for this run.
  }
}

function readStoredLanguage(sources: LanguageSources): string | null {
  try {
    return sources.storage()?.getItem(LANGUAGE_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}
