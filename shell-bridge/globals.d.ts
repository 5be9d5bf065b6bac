// What the desktop shell defines in the page, read-only, before any script of the page runs (absent in a browser).
// The global names are in contract.json.

// The IPC bridge.
interface TessmoraIpcBridge {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  // Why the shell loaded the studio again, or null: its web content process had crashed or run out of memory.
  readonly restartReason: import('./contract').RestartReason | null;
  // Sends one command to the shell. Raw bytes travel unchanged as the body; any other payload travels as JSON.
  // Resolves with the reply (parsed JSON, text, or undefined for no value); rejects with the shell's error text.
  invoke(
    command: string,
    payload: Uint8Array | Record<string, unknown>,
    headers?: Record<string, string>,
  ): Promise<unknown>;
}

// The page's side of file drags, which the shell takes from the web view and replays as drag events.
interface TessmoraDropHelper {
  // Runs one step of a drag: the step as JSON text (see drag-steps.ts); returns what the step yields.
  run(step: string): unknown;
  // A file of a drop with its bytes, read from the shell once, when they are first asked for; any other file as
  // it is.
  read(file: File): Promise<File>;
  // What a drop the helper made carried, in the drop's order, with its folders: null for any other transfer.
  entries(transfer: object): readonly TessmoraDroppedEntry[] | null;
}

// A file of a drop (its bytes read through `read`), or a folder the shell opened, with its entries one level down:
// its files, and the names of what is no regular file.
type TessmoraDroppedFolderEntry =
  { readonly kind: 'file'; readonly file: File } | { readonly kind: 'other'; readonly name: string };
type TessmoraDroppedEntry =
  | { readonly kind: 'file'; readonly file: File }
  | { readonly kind: 'folder'; readonly name: string; readonly entries: readonly TessmoraDroppedFolderEntry[] };
