import { shellGlobals } from './contract';
import type { DragStep, DroppedEntryRecord, DroppedFileRecord, DroppedFolderRecord } from './drag-steps';

// What the page learns of a dropped file beyond its File object.
interface DropEntry {
  readonly record: DroppedFileRecord;
  read: boolean;
}

const EFFECTS = ['none', 'copy', 'link', 'move'];
const STAND_IN_CHUNK_BYTES = 1 << 20;

// Defines the drop helper on `scope` (the page's global object). It turns the steps of a file drag, taken natively
// by the shell, into ordinary dragenter/dragover/dragleave/drop events at the pointer (document.elementFromPoint).
// Their dataTransfer lists the "Files" type throughout and, on drop only, holds a File for every dropped entry, in
// the drop's order, with the entry's name, size, type and time (an empty one for a folder, as a browser lists it);
// `entries` tells what the drop carried, folders with their files. No byte is read at the drop: a File's bytes come
// from the shell when the studio first asks for them (`read`), as a browser reads a dropped file only then; until
// then its contents are a stand-in of the right size, built from one shared zero chunk.
// What it reads with is taken now, before any page script runs, so a page cannot change or delay the reads.
export function installDropHelper(scope: typeof globalThis): void {
  const { defineProperty, freeze } = scope.Object;
  const { apply } = scope.Reflect;
  const send = scope.fetch.bind(scope);
  const readBlob = scope.Response.prototype.blob;
  const { parse } = scope.JSON;
  const FileType = scope.File;
  const entries = new scope.WeakMap<File, DropEntry>();
  const drops = new scope.WeakMap<object, readonly TessmoraDroppedEntry[]>();
  const { get: entryOf, set: remember } = scope.WeakMap.prototype;
  const fileTypes = freeze(['Files']);
  let current: Element | null = null;
  let standInChunk: Blob | null = null;

  // WebKit keeps a constructed DataTransfer's effects at "none" and hides "Files" until a file is added, so the
  // drag's own values live in properties of this one object.
  const transfer = (files: readonly File[], effect: string): DataTransfer => {
    const data = new scope.DataTransfer();
    for (let i = 0; i < files.length; i += 1) data.items.add(files[i] as File);
    let dropEffect = effect;
    defineProperty(data, 'dropEffect', {
      get: () => dropEffect,
      set: (value: string) => {
        if (EFFECTS.includes(value)) dropEffect = value;
      },
    });
    defineProperty(data, 'effectAllowed', { get: () => 'copy', set: () => {} });
    if (files.length === 0) defineProperty(data, 'types', { get: () => fileTypes });
    return data;
  };

  const fire = (type: string, target: EventTarget, x: number, y: number, data: DataTransfer): boolean =>
    !target.dispatchEvent(
      new scope.DragEvent(type, {
        bubbles: true,
        cancelable: type !== 'dragleave',
        composed: true,
        view: scope as Window & typeof globalThis,
        clientX: x,
        clientY: y,
        dataTransfer: data,
      }),
    );

  const elementAt = (x: number, y: number): Element =>
    scope.document.elementFromPoint(x, y) ?? scope.document.documentElement;

  const leaveCurrent = (x: number, y: number): void => {
    if (current?.isConnected) fire('dragleave', current, x, y, transfer([], 'none'));
    current = null;
  };

  const over = (x: number, y: number): string => {
    const target = elementAt(x, y);
    if (target !== current) {
      fire('dragenter', target, x, y, transfer([], 'copy'));
      leaveCurrent(x, y);
      current = target;
    }
    const data = transfer([], 'copy');
    return fire('dragover', target, x, y, data) ? data.dropEffect : 'none';
  };

  const standIn = (size: number): Blob[] => {
    standInChunk ??= new scope.Blob([new scope.Uint8Array(STAND_IN_CHUNK_BYTES)]);
    const parts: Blob[] = [];
    for (let left = size; left > 0; left -= STAND_IN_CHUNK_BYTES) parts.push(standInChunk.slice(0, left));
    return parts;
  };

  const optionsOf = (record: DroppedFileRecord): FilePropertyBag => ({
    type: record.type,
    lastModified: record.lastModified,
  });

  const droppedFile = (record: DroppedFileRecord): File => {
    const file = new FileType(standIn(record.size), record.name, optionsOf(record));
    apply(remember, entries, [file, { record, read: false }]);
    return file;
  };

  const taken = (record: DroppedEntryRecord): TessmoraDroppedEntry => {
    if (record.kind === 'file') return freeze({ kind: 'file', file: droppedFile(record) });
    const contents: TessmoraDroppedFolderEntry[] = [];
    for (let i = 0; i < record.entries.length; i += 1) {
      const entry = record.entries[i] as DroppedFolderRecord['entries'][number];
      contents.push(
        freeze(
          entry.kind === 'file' ? { kind: 'file', file: droppedFile(entry) } : { kind: 'other', name: entry.name },
        ),
      );
    }
    return freeze({ kind: 'folder', name: record.name, entries: freeze(contents) });
  };

  const drop = (x: number, y: number, records: readonly DroppedEntryRecord[]): boolean => {
    const carried: TessmoraDroppedEntry[] = [];
    const files: File[] = [];
    for (let i = 0; i < records.length; i += 1) {
      const record = records[i] as DroppedEntryRecord;
      const entry = taken(record);
      carried.push(entry);
      // A browser lists a dropped folder among the files too, as an empty one that cannot be read.
      const folderFile = (): File =>
        droppedFile({
          kind: 'file',
          name: record.name,
          size: 0,
          type: '',
          lastModified: record.lastModified,
          address: null,
        });
      files.push(entry.kind === 'file' ? entry.file : folderFile());
    }
    const target = current?.isConnected ? current : elementAt(x, y); // the page may have replaced it meanwhile
    current = null;
    const data = transfer(files, 'copy');
    apply(remember, drops, [data, freeze(carried)]);
    return fire('drop', target, x, y, data);
  };

  // Each file of a drop can be read once; the shell serves it once and then forgets it.
  const read = async (file: File): Promise<File> => {
    const entry = apply(entryOf, entries, [file]) as DropEntry | undefined;
    if (entry === undefined) return file;
    const { record } = entry;
    if (record.address === null || entry.read) throw new Error(`${record.name}: the shell holds no bytes of it`);
    entry.read = true;
    const response = await send(record.address, { cache: 'no-store' });
    if (!response.ok) throw new Error(`${record.name}: the shell could not read it`);
    const bytes = (await apply(readBlob, response, [])) as Blob;
    return new FileType([bytes], record.name, optionsOf(record));
  };

  const run = (text: string): unknown => {
    const step = parse(text) as DragStep;
    if (step.kind === 'over') return over(step.x, step.y);
    if (step.kind === 'drop') return drop(step.x, step.y, step.entries);
    leaveCurrent(0, 0);
    return null;
  };

  const carriedBy = (data: object): readonly TessmoraDroppedEntry[] | null =>
    (apply(entryOf, drops, [data]) as readonly TessmoraDroppedEntry[] | undefined) ?? null;

  defineProperty(scope, shellGlobals.dropHelper, {
    value: freeze({ run, read, entries: carriedBy }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
}
