import { describe, expect, it } from 'vitest';
import {
  chooseStartLanguage,
  rememberLanguage,
  type LanguageSources,
  type LanguageStorage,
} from './language-preference';

// The key under which the language outlives a run, as the product's texts name it.
const LANGUAGE_STORAGE_KEY = 'tessmora:language';

// A storage that holds one optional value and records every write.
class MemoryStorage implements LanguageStorage {
  readonly writes: [string, string][] = [];
  constructor(private readonly values: Map<string, string> = new Map()) {}
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.writes.push([key, value]);
    this.values.set(key, value);
  }
}

const refused = (): never => {
  throw new DOMException('storage is refused', 'SecurityError');
};

class BrokenStorage implements LanguageStorage {
  getItem(): string | null {
    return refused();
  }
  setItem(): void {
    refused();
  }
}

function sources(storage: () => LanguageStorage | undefined, preferred: readonly string[]): LanguageSources {
  return { storage, preferredLanguages: () => preferred };
}

function storedValue(value: string | null): MemoryStorage {
  return new MemoryStorage(value === null ? new Map() : new Map([[LANGUAGE_STORAGE_KEY, value]]));
}

describe('chooseStartLanguage', () => {
  // The preferred list is the platform's list followed by its single preferred language.
  it.each<[string, string | null, string[], 'de' | 'en']>([
    ['stored de wins over an English system', 'de', ['en-US', 'en', 'en-US'], 'de'],
    ['stored en wins over a German system', 'en', ['de-DE', 'de-DE'], 'en'],
    ['a stored fr is ignored', 'fr', ['de', 'de'], 'de'],
    ['an empty stored value is ignored', '', ['de-AT', 'de-AT'], 'de'],
    ['a stored value must match exactly', 'DE', ['en', 'en'], 'en'],
    ['nothing stored, fr-FR, en-GB, de-DE: the first match decides', null, ['fr-FR', 'en-GB', 'de-DE', 'fr-FR'], 'en'],
    ['nothing stored, fr, de-CH', null, ['fr', 'de-CH', 'fr'], 'de'],
    ['nothing stored, ja alone', null, ['ja', 'ja'], 'en'],
    ['nothing stored, tags in upper case', null, ['FR', 'DE-LI', 'FR'], 'de'],
    ['nothing stored, an empty list, the single language decides', null, ['de-AT'], 'de'],
    ['nothing stored and no preference at all', null, [], 'en'],
  ])('%s', (_, stored, preferred, expected) => {
    const storage = storedValue(stored);
    expect(chooseStartLanguage(sources(() => storage, preferred))).toBe(expected);
    expect(storage.writes).toEqual([]);
  });

  it.each<[string, () => LanguageStorage | undefined]>([
    ['storage is missing', () => undefined],
    ['reaching the storage throws', refused],
    ['reading the storage throws', () => new BrokenStorage()],
  ])('detects the language when %s', (_, storage) => {
    expect(chooseStartLanguage(sources(storage, ['de-DE', 'de-DE']))).toBe('de');
    expect(chooseStartLanguage(sources(storage, ['fr-FR', 'fr-FR']))).toBe('en');
  });
});

describe('rememberLanguage', () => {
  it('stores the choice, which then wins over the system', () => {
    const storage = new MemoryStorage();
    const german = sources(() => storage, ['de-DE', 'de-DE']);
    rememberLanguage('en', german);
    expect(storage.writes).toEqual([[LANGUAGE_STORAGE_KEY, 'en']]);
    expect(chooseStartLanguage(german)).toBe('en');
  });

  it.each<[string, () => LanguageStorage | undefined]>([
    ['storage is missing', () => undefined],
    ['reaching the storage throws', refused],
    ['writing throws', () => new BrokenStorage()],
  ])('ignores the failure when %s', (_, storage) => {
    expect(() => rememberLanguage('de', sources(storage, []))).not.toThrow();
  });
});
