// The steps of a file drag that the shell replays in the page, as it sends them: JSON text, one step per call.

// A file of a drop as the shell describes it. `address` is where its bytes can be read once, under the app origin;
// null for a file whose bytes the shell does not hold: one above the size limit, which the studio refuses by its
// size alone, and an entry it could not open as a regular file (a folder, a file without read permission, one
// gone since the drop), which fails when it is read.
export interface DroppedFileRecord {
  readonly name: string;
  readonly size: number;
  readonly type: string;
  readonly lastModified: number;
  readonly address: string | null;
}

// Coordinates are CSS pixels in the viewport.
export type DragStep =
  | { readonly kind: 'over'; readonly x: number; readonly y: number }
  | { readonly kind: 'leave' }
  | { readonly kind: 'drop'; readonly x: number; readonly y: number; readonly files: readonly DroppedFileRecord[] };
