// The steps of a file drag that the shell replays in the page, as it sends them: JSON text, one step per call.

// A file of a drop as the shell describes it. `address` is where its bytes can be read once, under the app origin;
// null for a file whose bytes the shell does not hold: one above the size limit, which the studio refuses by its
// size alone, and an entry it could not open as a regular file (a top-level link or pipe, a file without read
// permission, one gone since the drop, a folder it could not open), which fails when it is read.
export interface DroppedFileRecord {
  readonly kind: 'file';
  readonly name: string;
  readonly size: number;
  readonly type: string;
  readonly lastModified: number;
  readonly address: string | null;
}

// An entry of a dropped folder that is no regular file (a folder, a link, a pipe): only its name.
export interface DroppedOtherRecord {
  readonly kind: 'other';
  readonly name: string;
}

// A dropped folder the shell opened, with its entries one level down in byte order of their names. Its image files
// are open (each with its address) as far as the drop's limit of open files goes; its other files are described
// only.
export interface DroppedFolderRecord {
  readonly kind: 'folder';
  readonly name: string;
  readonly lastModified: number;
  readonly entries: readonly (DroppedFileRecord | DroppedOtherRecord)[];
}

export type DroppedEntryRecord = DroppedFileRecord | DroppedFolderRecord;

// Coordinates are CSS pixels in the viewport.
export type DragStep =
  | { readonly kind: 'over'; readonly x: number; readonly y: number }
  | { readonly kind: 'leave' }
  | { readonly kind: 'drop'; readonly x: number; readonly y: number; readonly entries: readonly DroppedEntryRecord[] };
