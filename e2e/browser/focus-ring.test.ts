import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { photoPath } from '../../pipeline/webp/testing/photos';
import { chooseFiles, startStudioSession, type StudioSession } from './harness/studio';

// The focus ring (2 pixels of #00c6ff) wherever the keyboard focus goes by the keyboard or by the studio itself,
// whatever the user pressed with.
const FLOWER = photoPath('nature/FreshFlower.jpg');
const MEADOW = photoPath('nature/GreenMeadow.jpg');

let studio: StudioSession;
let page: Page;

beforeAll(async () => {
  studio = await startStudioSession();
  page = studio.page;
});

afterAll(async () => {
  await studio?.close();
});

beforeEach(async () => {
  await studio.open();
  await chooseFiles(page, [FLOWER, MEADOW]);
  await page.getByText('2 images added.').waitFor();
});

// The focused element's accessible name (its label, or the words it shows) and its outline as drawn.
async function focusRing(): Promise<{ focused: string; outline: string }> {
  return page.evaluate(() => {
    const focused = document.activeElement as HTMLElement;
    const style = getComputedStyle(focused);
    return {
      focused: focused.getAttribute('aria-label') ?? focused.textContent?.trim() ?? '',
      outline: `${style.outlineWidth} ${style.outlineStyle} ${style.outlineColor}`,
    };
  });
}

const RING = '2px solid rgb(0, 198, 255)';

describe('the focus ring', () => {
  it('shows where the studio moved the focus after a removal with the pointer', async () => {
    await page.getByRole('button', { name: 'Remove FreshFlower.jpg' }).click();
    expect(await focusRing()).toEqual({ focused: 'Preview GreenMeadow.jpg', outline: RING });
    await page.mouse.click(5, 5);
    expect((await focusRing()).outline).not.toBe(RING);
  });

  it("shows on the dialog's close button when the pointer opened the dialog", async () => {
    await page.getByRole('button', { name: 'Expand preview' }).click();
    expect(await focusRing()).toEqual({ focused: 'Close preview', outline: RING });
  });

  it('shows on the convert button after a run started from the keyboard', async () => {
    await page.locator('.primary').focus();
    await page.keyboard.press('Enter');
    await page.getByText('Converted 2 of 2 images.').waitFor();
    await page.locator('.primary:enabled').waitFor();
    expect(await focusRing()).toEqual({ focused: 'Convert 2 images', outline: RING });
  });

  it('does not show where the pointer put the focus', async () => {
    await page.getByRole('button', { name: 'Preview GreenMeadow.jpg' }).click();
    const { focused, outline } = await focusRing();
    expect(focused).toBe('Preview GreenMeadow.jpg');
    expect(outline).not.toBe(RING);
  });
});
