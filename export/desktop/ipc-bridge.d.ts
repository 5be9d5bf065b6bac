// The IPC bridge that the desktop shell defines, frozen and read-only, before any script of the page runs. Absent
// in a browser.
interface TessmoraIpcBridge {
  // Sends one command to the shell. Raw bytes travel unchanged as the body; any other payload travels as JSON.
  // Resolves with the reply (parsed JSON, text, or undefined for no value); rejects with the shell's error text.
  invoke(
    command: string,
    payload: Uint8Array | Record<string, unknown>,
    headers?: Record<string, string>,
  ): Promise<unknown>;
}

declare var __TESSMORA_IPC__: TessmoraIpcBridge | undefined;
