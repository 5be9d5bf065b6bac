// Writes a whole file through the desktop shell; the bytes travel as the binary body, the path as a header.
interface IpcBridge {
  invoke(command: string, payload: unknown, headers?: Record<string, string>): Promise<unknown>;
}

export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  const bridge = (globalThis as { __TESSMORA_IPC__?: IpcBridge }).__TESSMORA_IPC__;
  if (!bridge) throw new Error('the desktop shell bridge is missing');
  await bridge.invoke('fs/write-file', bytes, { path: encodeURIComponent(path), options: 'undefined' });
}
