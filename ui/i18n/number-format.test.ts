import { describe, expect, it } from 'vitest';
import { catalogFor } from './catalogs';
import { LANGUAGES } from './language';
import { FORMATTER_CASES } from './number-format.cases';

// 1280 bytes (1.25 KiB) and 0.0625 (6.25 %) are exact ties: they show that halves round away from zero.
describe.each(LANGUAGES)('%s formatters', (language) => {
  const catalog = catalogFor(language);
  it.each(FORMATTER_CASES)('$formatter($value)', (testCase) => {
    expect(catalog[testCase.formatter](testCase.value)).toBe(testCase[language]);
  });
});
