import { pageHost } from '../../shell-bridge/host';
import { saveFile } from '../../export/save-file';
import { buildZipArchive } from '../../export/zip-builder';

export interface SaveOutcome {
  completed: boolean;
  linksLeft: number;
}

export async function saveBytes(bytes: number[], name: string): Promise<SaveOutcome> {
  const completed = await saveFile(new Blob([Uint8Array.from(bytes)]), name, pageHost().saving);
  return { completed, linksLeft: document.querySelectorAll('a').length };
}

// Builds an archive of the given results in the page, saves it, and returns its bytes for comparison.
export async function saveArchive(
  results: { name: string; text: string }[],
): Promise<SaveOutcome & { bytes: number[] }> {
  const archive = await buildZipArchive(results.map(({ name, text }) => ({ name, blob: new Blob([text]) })));
  const outcome = await saveBytes(Array.from(new Uint8Array(await archive.arrayBuffer())), 'tessmora-images.zip');
  return { ...outcome, bytes: Array.from(new Uint8Array(await archive.arrayBuffer())) };
}

export async function isUrlReadable(url: string): Promise<boolean> {
  try {
    await (await fetch(url)).arrayBuffer();
    return true;
  } catch {
    return false;
  }
}
