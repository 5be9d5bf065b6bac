import { shellGlobals, type ShellCommand } from './contract';

// The page's calls on what the shell defines. The interface bundle holds this module, and the two lazily loaded
// service modules take `invokeShell` from it, so the sending function lives in the bundle and not in a third
// script.

function shellGlobal(name: string): unknown {
  return (globalThis as Record<string, unknown>)[name];
}

// The shell defines its flag as true before any page script runs; a browser has no such property.
export function isDesktopShell(): boolean {
  return shellGlobal(shellGlobals.desktopFlag) === true;
}

// Sends one command through the shell's IPC bridge; rejects with the shell's error text.
export async function invokeShell(
  command: ShellCommand,
  payload: Uint8Array | Record<string, unknown>,
  headers?: Record<string, string>,
): Promise<unknown> {
  const bridge = shellGlobal(shellGlobals.ipcBridge) as TessmoraIpcBridge | undefined;
  if (!bridge) throw new Error(`cannot send ${command}: the desktop shell bridge is missing`);
  return bridge.invoke(command, payload, headers);
}

// Why the shell loaded the studio again (its web content had crashed or run out of memory); null on a first load
// and in a browser.
export function restartReason(): TessmoraIpcBridge['restartReason'] {
  const bridge = shellGlobal(shellGlobals.ipcBridge) as TessmoraIpcBridge | undefined;
  return bridge?.restartReason ?? null;
}

// A file as the studio reads it: in the shell, a dropped file's bytes come from the shell now, at the first read;
// any other file (and every file in a browser) is read as it is.
export function readableFile(file: File): Promise<File> {
  const helper = shellGlobal(shellGlobals.dropHelper) as TessmoraDropHelper | undefined;
  return helper ? helper.read(file) : Promise.resolve(file);
}

// What a drop in the shell carried, folders with their files, for the drop event's transfer; null in a browser and
// for a transfer the shell's drop helper did not make.
export function shellDropEntries(transfer: object): readonly TessmoraDroppedEntry[] | null {
  const helper = shellGlobal(shellGlobals.dropHelper) as TessmoraDropHelper | undefined;
  return helper ? helper.entries(transfer) : null;
}
