import { folderEntryLimit } from '../../shell-bridge/contract';
import { shellDropEntries } from '../../shell-bridge/page-bridge';

// What a drop on the drop zone carried, files and folders alike, in the drop's order. A folder is read one level
// deep, when the import asks for it, and at most `folderEntryLimit` of its entries are looked at.

export interface FolderEntry {
  readonly name: string;
  // A file (rather than a folder, or in the shell anything that is no regular file).
  readonly isFile: boolean;
  file(): Promise<File>;
}

export interface DroppedFolder {
  readonly name: string;
  entries(): Promise<readonly FolderEntry[]>;
}

export type DroppedItem =
  { readonly kind: 'file'; readonly file: File } | { readonly kind: 'folder'; readonly folder: DroppedFolder };

// The part of a drop's transfer that says what it carried; a real DataTransfer has all of it.
export type DropTransfer = Pick<DataTransfer, 'files'> & Partial<Pick<DataTransfer, 'items'>>;

// Runs while the drop event is dispatched: a browser empties the transfer once its handlers have returned, but the
// folder entries taken now stay readable.
export function droppedItems(transfer: DropTransfer): DroppedItem[] {
  const fromShell = shellDropEntries(transfer);
  if (fromShell) return fromShell.map(shellItem);
  const { items } = transfer;
  if (!items) return Array.from(transfer.files, (file) => ({ kind: 'file', file }));
  const found: DroppedItem[] = [];
  for (const item of Array.from(items)) {
    if (item.kind !== 'file') continue;
    const entry = item.webkitGetAsEntry();
    if (entry?.isDirectory) {
      found.push({ kind: 'folder', folder: browserFolder(entry as FileSystemDirectoryEntry) });
    } else {
      const file = item.getAsFile();
      if (file) found.push({ kind: 'file', file });
    }
  }
  return found;
}

function shellItem(entry: TessmoraDroppedEntry): DroppedItem {
  if (entry.kind === 'file') return entry;
  const entries: FolderEntry[] = entry.entries.map((inside) =>
    inside.kind === 'file'
      ? { name: inside.file.name, isFile: true, file: () => Promise.resolve(inside.file) }
      : { name: inside.name, isFile: false, file: () => Promise.reject(new Error(`${inside.name} is no file`)) },
  );
  return { kind: 'folder', folder: { name: entry.name, entries: () => Promise.resolve(entries) } };
}

function browserFolder(directory: FileSystemDirectoryEntry): DroppedFolder {
  return {
    name: directory.name,
    async entries() {
      const entries = await readEntries(directory);
      return entries.map((entry) => ({
        name: entry.name,
        isFile: entry.isFile,
        file: () => new Promise<File>((resolve, reject) => (entry as FileSystemFileEntry).file(resolve, reject)),
      }));
    },
  };
}

// A directory reader hands its entries over in batches until it hands over none.
async function readEntries(directory: FileSystemDirectoryEntry): Promise<FileSystemEntry[]> {
  const reader = directory.createReader();
  const entries: FileSystemEntry[] = [];
  while (entries.length < folderEntryLimit) {
    const batch = await new Promise<FileSystemEntry[]>((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    entries.push(...batch);
  }
  return entries.slice(0, folderEntryLimit);
}
