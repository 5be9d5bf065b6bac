import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ChromiumSession } from '../../testkit/browser/chromium';
import { callPage } from '../../testkit/browser/page';
import { openHarness } from './harness/page';
import { FORMATTER_CASES } from '../../ui/i18n/number-format.cases';
import type { chooseAndRememberTheOther, DocumentState, FormattedCase } from './i18n.page';

const PAGE = '/e2e/browser/i18n.page.ts';
const EN_TITLE = 'Tessmora — Convert. Compress. Create.';
const DE_TITLE = 'Tessmora — Konvertieren. Komprimieren. Gestalten.';
const EN_DESCRIPTION = 'Tessmora is a free, private image converter and compressor. Your images stay on your device.';
const DE_DESCRIPTION =
  'Mit Tessmora kannst du Bilder kostenlos konvertieren und komprimieren. Deine Bilder bleiben auf deinem Gerät.';

let session: ChromiumSession;

beforeAll(async () => {
  session = await openHarness();
});

afterAll(async () => {
  await session?.close();
});

describe('localisation in Chromium', () => {
  it("formats sizes and percentages by the browser's number rules", async () => {
    const formatted = await callPage<FormattedCase[]>(session.page, PAGE, 'formatTable');
    expect(formatted).toEqual(FORMATTER_CASES.map(({ en, de }) => ({ en, de })));
  });

  it('applies language, title and description to a document, and again after a switch', async () => {
    const states = await callPage<DocumentState[]>(session.page, PAGE, 'applyInTurn', ['de', 'en', 'de'], true);
    expect(states).toEqual([
      { lang: 'de', title: DE_TITLE, descriptions: [DE_DESCRIPTION] },
      { lang: 'en', title: EN_TITLE, descriptions: [EN_DESCRIPTION] },
      { lang: 'de', title: DE_TITLE, descriptions: [DE_DESCRIPTION] },
    ]);
  });

  it('leaves a document without a description entry without one', async () => {
    expect(await callPage<DocumentState>(session.page, PAGE, 'applyToPage', 'de')).toEqual({
      lang: 'de',
      title: DE_TITLE,
      descriptions: [],
    });
  });

  it.each([
    ['German', 'de-DE', 'de', 'en'],
    ['English', 'en-US', 'en', 'de'],
  ])(
    'detects %s in a browser started in it without storing it, and remembers a choice',
    async (_, browserLanguage, detected, choice) => {
      const localised = await openHarness(browserLanguage);
      try {
        const outcome = await callPage<ReturnType<typeof chooseAndRememberTheOther>>(
          localised.page,
          PAGE,
          'chooseAndRememberTheOther',
        );
        expect(outcome).toEqual({ detected, choice, storedAfterDetection: null, stored: choice, chosenNext: choice });
      } finally {
        await localised.close();
      }
    },
  );
});
