import type { RestartReason } from './contract';
import { isDesktopShell, readableFile, restartReason } from './page-bridge';

// Where the page runs: in a browser, or inside the desktop shell. Decided once, where the page puts the studio
// together (`pageHost`); the studio, the pipeline and the export take what they need of the host they are given
// and never ask again.
export interface Host {
  // Whether files decode straight into bitmaps: faster in browsers than an image element, whose pixels the first
  // draw decodes a second time; WebKitGTK, the desktop shell's engine, is slower that way.
  readonly decodesToBitmaps: boolean;
  // How a result is saved: through the native save dialog and the shell's file write, or as a browser download.
  readonly saving: 'dialog' | 'download';
  // Whether the page keeps an offline copy of itself with a service worker; the shell serves its files itself.
  readonly keepsOfflineCopy: boolean;
  // A file as the studio reads it: in the shell, a dropped file's bytes come from the shell at the first read.
  readableFile(file: File): Promise<File>;
  // Why the shell loaded the studio again, or null.
  restartReason(): RestartReason | null;
}

export const browserHost: Host = {
  decodesToBitmaps: typeof createImageBitmap === 'function',
  saving: 'download',
  keepsOfflineCopy: true,
  readableFile: (file) => Promise.resolve(file),
  restartReason: () => null,
};

export const desktopHost: Host = {
  decodesToBitmaps: false,
  saving: 'dialog',
  keepsOfflineCopy: false,
  readableFile,
  restartReason,
};

export function pageHost(): Host {
  return isDesktopShell() ? desktopHost : browserHost;
}
