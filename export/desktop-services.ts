import type { save } from './desktop/save-dialog';
import type { writeFile } from './desktop/write-file';

// The two native services that the desktop shell grants the page.
export interface DesktopServices {
  readonly save: typeof save;
  readonly writeFile: typeof writeFile;
}

let ready: Promise<DesktopServices> | undefined;

// Loads both page-side service modules together on the first save; later saves reuse them. A failed load is
// forgotten, so the next save tries again.
export function loadDesktopServices(): Promise<DesktopServices> {
  ready ??= Promise.all([import('./desktop/save-dialog'), import('./desktop/write-file')]).then(
    ([dialog, files]) => ({ save: dialog.save, writeFile: files.writeFile }),
    (error: unknown) => {
      ready = undefined;
      throw error;
    },
  );
  return ready;
}
