// The page's link to the desktop shell: the desktop-shell flag and the sending function. The interface uses the
// flag, which keeps this module in the interface bundle; the two service modules, loaded on the first save, import
// their sending function from there.

// Command identifiers, "service/command", which the shell matches exactly (shell/services/command.h holds the same
// names). The shell grants these four and refuses every other command.
export const shellCommands = {
  save: 'dialog/save',
  writeFile: 'fs/write-file',
  open: 'fs/open',
  write: 'fs/write',
} as const;

export type ShellCommand = (typeof shellCommands)[keyof typeof shellCommands];

// The shell defines this global as true before any page script runs; a browser has no such property.
export function isDesktopShell(): boolean {
  return (globalThis as { __TESSMORA_DESKTOP__?: unknown }).__TESSMORA_DESKTOP__ === true;
}

export async function invokeShell(
  command: ShellCommand,
  payload: Uint8Array | Record<string, unknown>,
  headers?: Record<string, string>,
): Promise<unknown> {
  const bridge = globalThis.__TESSMORA_IPC__;
  if (!bridge) throw new Error(`cannot send ${command}: the desktop shell bridge is missing`);
  return bridge.invoke(command, payload, headers);
}
