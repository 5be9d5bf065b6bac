import { shellCommands } from '../../shell-bridge/contract';
import { invokeShell } from '../../shell-bridge/page-bridge';

// Writes a whole file through the desktop shell, replacing any earlier contents; only a path that the save dialog
// returned during this run is accepted. The bytes travel unchanged as the binary body; the path travels as a text
// header, percent-encoded over its UTF-8 bytes (a lone surrogate names no file and makes the call reject).
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  // "undefined" asks for the default options: create the file, or replace its contents.
  await invokeShell(shellCommands.writeFile, bytes, { path: encodeURIComponent(path), options: 'undefined' });
}
