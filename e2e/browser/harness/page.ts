import { inject } from 'vitest';
import type { ChromiumSession } from '../../../testkit/browser/chromium';
import { openHarnessAt } from '../../../testkit/browser/page';

// The harness page of the dev server that the whole browser run shares (global-setup.ts).
export function openHarness(language?: string): Promise<ChromiumSession> {
  return openHarnessAt(inject('harnessOrigin'), language);
}
