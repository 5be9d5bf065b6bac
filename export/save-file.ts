import type { Host } from '../shell-bridge/host';
import { loadDesktopServices } from './desktop-services';
import { sanitizeFileName } from './file-name';

// How long a download's object URL stays valid: the browser may read it after the click has returned.
export const DOWNLOAD_URL_LIFETIME_MS = 15_000;

// The save dialog's one filter: display name in upper case, extension as the name has it (text after the last
// "."; the whole name when there is none).
export function saveDialogFilter(fileName: string): { name: string; extensions: string[] } {
  const extension = fileName.slice(fileName.lastIndexOf('.') + 1);
  return { name: extension.toUpperCase(), extensions: [extension] };
}

async function saveThroughDialog(bytes: Blob, fileName: string): Promise<boolean> {
  const { save, writeFile } = await loadDesktopServices();
  const path = await save({ defaultPath: fileName, filters: [saveDialogFilter(fileName)] });
  if (!path) return false;
  // Read only once a path is chosen, so a cancelled dialog costs no copy of a large archive.
  await writeFile(path, new Uint8Array(await bytes.arrayBuffer()));
  return true;
}

function download(bytes: Blob, fileName: string): boolean {
  const url = URL.createObjectURL(bytes);
  const link = document.createElement('a');
  try {
    link.href = url;
    link.download = fileName;
    document.body.append(link);
    link.click();
  } finally {
    link.remove();
    // The click only starts the download; revoking now could cut it off.
    setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
  }
  return true;
}

// Saves bytes under a suggested name as the host saves: through the native save dialog inside the desktop shell, as
// a download in a browser. True when saved (or handed to the browser), false when the user cancelled the dialog;
// any other failure is raised.
export async function saveFile(bytes: Blob, name: string, saving: Host['saving']): Promise<boolean> {
  const fileName = sanitizeFileName(name);
  return saving === 'dialog' ? saveThroughDialog(bytes, fileName) : download(bytes, fileName);
}
