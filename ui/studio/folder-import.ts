import { folderImageExtensions } from '../../shell-bridge/contract';
import { entryText, namedText, type DeferredLine } from '../i18n/deferred-text';
import type { DroppedItem } from './dropped-items';

// Names in the order a file manager lists them: letter case and accents aside (German sorts as the root collation
// does), and runs of digits by their value, so IMG_2 comes before IMG_10; ties are broken by the names' code
// units, so the order never depends on the order the entries came in.
const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

export function byName(a: string, b: string): number {
  return collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0);
}

export function hasImageExtension(name: string): boolean {
  const dot = name.lastIndexOf('.');
  return dot > 0 && folderImageExtensions.includes(name.slice(dot + 1).toLowerCase());
}

// Which entries of a dropped folder the import takes: its files named as JPEG, PNG or WebP, in name order. Every
// other entry it shows (other files, folders, links) is skipped and counted; hidden ones (a name starting with ".")
// are passed over without a word, as a file manager does not show them either.
export function folderImages<Entry extends { readonly name: string; readonly isFile: boolean }>(
  entries: readonly Entry[],
): { images: Entry[]; skipped: number } {
  const shown = entries.filter((entry) => !entry.name.startsWith('.'));
  const images = shown.filter((entry) => entry.isFile && hasImageExtension(entry.name));
  images.sort((a, b) => byName(a.name, b.name));
  return { images, skipped: shown.length - images.length };
}

// One file of an import, taken when the import comes to it.
export interface ImportSource {
  readonly name: string;
  file(): Promise<File>;
}

// A drop's items as the files an import takes, in the drop's order with each folder's images in its place; a line
// for each folder that could not be listed, and a note for each folder with skipped entries.
export async function unfoldDrop(
  items: readonly DroppedItem[],
): Promise<{ sources: ImportSource[]; lines: DeferredLine[]; notes: DeferredLine[] }> {
  const sources: ImportSource[] = [];
  const lines: DeferredLine[] = [];
  const notes: DeferredLine[] = [];
  for (const item of items) {
    if (item.kind === 'file') {
      const { file } = item;
      sources.push({ name: file.name, file: () => Promise.resolve(file) });
      continue;
    }
    const { folder } = item;
    try {
      const { images, skipped } = folderImages(await folder.entries());
      sources.push(...images);
      if (skipped > 0) notes.push(entryText('folderSkipped', skipped, folder.name));
    } catch {
      lines.push(namedText(folder.name, entryText('readError')));
    }
  }
  return { sources, lines, notes };
}
