import { catalogFor } from '../../ui/i18n/catalogs';
import { applyLanguageToDocument } from '../../ui/i18n/document-language';
import { LANGUAGES, type Language } from '../../ui/i18n/language';
import { chooseStartLanguage, rememberLanguage } from '../../ui/i18n/language-preference';
import { FORMATTER_CASES } from '../../ui/i18n/number-format.cases';

export type FormattedCase = Record<Language, string>;

// Every case of the shared formatter table, formatted by this browser's number rules.
export function formatTable(): FormattedCase[] {
  return FORMATTER_CASES.map(
    (testCase) =>
      Object.fromEntries(
        LANGUAGES.map((language) => [language, catalogFor(language)[testCase.formatter](testCase.value)]),
      ) as FormattedCase,
  );
}

export interface DocumentState {
  lang: string;
  title: string;
  descriptions: (string | null)[];
}

function stateOf(target: Document): DocumentState {
  return {
    lang: target.documentElement.lang,
    title: target.title,
    descriptions: [...target.querySelectorAll('meta[name="description"]')].map((meta) => meta.getAttribute('content')),
  };
}

// Applies each language in turn to a new document shaped like the page document, and reports it after each step.
export function applyInTurn(languages: Language[], withDescription: boolean): DocumentState[] {
  const target = document.implementation.createHTMLDocument('Tessmora — Convert. Compress. Create.');
  target.documentElement.lang = 'en';
  if (withDescription) {
    const meta = target.createElement('meta');
    meta.name = 'description';
    meta.content = catalogFor('en').description;
    target.head.append(meta);
  }
  return languages.map((language) => {
    applyLanguageToDocument(language, target);
    return stateOf(target);
  });
}

// Applies a language to the live harness page through the default document.
export function applyToPage(language: Language): DocumentState {
  applyLanguageToDocument(language);
  return stateOf(document);
}

// The key under which the language outlives a run; a literal, so that renaming the key in the code shows here.
const STORAGE_KEY = 'tessmora:language';

// Runs the start-language choice against this browser's real storage and language list, then remembers the
// language that detection did not give, so the stored choice must win over the system.
export function chooseAndRememberTheOther() {
  localStorage.clear();
  const detected = chooseStartLanguage();
  const storedAfterDetection = localStorage.getItem(STORAGE_KEY);
  const choice: Language = detected === 'en' ? 'de' : 'en';
  rememberLanguage(choice);
  return {
    detected,
    choice,
    storedAfterDetection,
    stored: localStorage.getItem(STORAGE_KEY),
    chosenNext: chooseStartLanguage(),
  };
}
