import type { Host } from '../../shell-bridge/host';
import { offlineCacheScript } from './script-name';

// Registers the offline cache script where the host keeps an offline copy (a browser) and has service workers; the
// desktop shell serves the files itself. The script is named relative to the page with no explicit scope, so the page's
// folder becomes the scope wherever the folder is published. A failure leaves the studio running without an offline
// copy.
export function registerOfflineCache(host: Pick<Host, 'keepsOfflineCopy'>): void {
  if (!host.keepsOfflineCopy || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register(`./${offlineCacheScript}`).catch((error: unknown) => {
    console.warn('Tessmora offline setup failed.', error);
  });
}
