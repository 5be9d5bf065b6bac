// Asks the desktop shell for a save dialog; resolves with the chosen path, or null when the user cancelled.
export interface SaveDialogOptions {
  defaultPath: string;
  filters: { name: string; extensions: string[] }[];
}

interface IpcBridge {
  invoke(command: string, payload: unknown, headers?: Record<string, string>): Promise<unknown>;
}

export async function save(options: SaveDialogOptions): Promise<string | null> {
  const bridge = (globalThis as { __TESSMORA_IPC__?: IpcBridge }).__TESSMORA_IPC__;
  if (!bridge) throw new Error('the desktop shell bridge is missing');
  const path = await bridge.invoke('dialog/save', { options });
  return typeof path === 'string' ? path : null;
}
