import type { save } from './desktop/save-dialog';
import type { writeFile } from './desktop/write-file';

// The page's link to the desktop shell. The two service modules, loaded on the first save, import their sending
// function from here: whatever loads them holds this module, so the function lives in the interface bundle and
// not in a third script.

// The two native services that the desktop shell grants the page.
export interface DesktopServices {
  readonly save: typeof save;
  readonly writeFile: typeof writeFile;
}

let ready: Promise<DesktopServices> | undefined;

// Loads both page-side service modules together on the first save; later saves reuse them. A failed load is
// forgotten, so the next save tries again.
export function loadDesktopServices(): Promise<DesktopServices> {
  ready ??= Promise.all([import('./desktop/save-dialog'), import('./desktop/write-file')]).then(
    ([dialog, files]) => ({ save: dialog.save, writeFile: files.writeFile }),
    (error: unknown) => {
      ready = undefined;
      throw error;
    },
  );
  return ready;
}

// The shell defines this global as true before any page script runs; a browser has no such property.
export function isDesktopShell(): boolean {
  return (globalThis as { __TESSMORA_DESKTOP__?: unknown }).__TESSMORA_DESKTOP__ === true;
}

// Command identifiers, "service/command", which the shell matches exactly (shell/services/command.h holds the same
// names). The shell grants these four and refuses every other command.
export const shellCommands = {
  save: 'dialog/save',
  writeFile: 'fs/write-file',
  open: 'fs/open',
  write: 'fs/write',
} as const;

export type ShellCommand = (typeof shellCommands)[keyof typeof shellCommands];

// Sends one command through the shell's IPC bridge; rejects with the shell's error text.
export async function invokeShell(
  command: ShellCommand,
  payload: Uint8Array | Record<string, unknown>,
  headers?: Record<string, string>,
): Promise<unknown> {
  const bridge = globalThis.__TESSMORA_IPC__;
  if (!bridge) throw new Error(`cannot send ${command}: the desktop shell bridge is missing`);
  return bridge.invoke(command, payload, headers);
}
