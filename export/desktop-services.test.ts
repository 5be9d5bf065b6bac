import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDesktopShell } from './desktop-services';

describe('isDesktopShell', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['true', true, true],
    ['false', false, false],
    ['the text "true"', 'true', false],
    ['1', 1, false],
    ['an object', {}, false],
  ])('is set only by a true flag: %s', (_, value, expected) => {
    vi.stubGlobal('__TESSMORA_DESKTOP__', value);
    expect(isDesktopShell()).toBe(expected);
  });

  it('is not set when the flag is absent, as in any browser', () => {
    expect('__TESSMORA_DESKTOP__' in globalThis).toBe(false);
    expect(isDesktopShell()).toBe(false);
  });
});
