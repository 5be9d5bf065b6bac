import { vi } from 'vitest';

export interface SentCommand {
  command: string;
  payload: Uint8Array | Record<string, unknown>;
  headers: Record<string, string> | undefined;
}

// Stands in for the shell's bridge in unit runs: records what the page sends and answers with `reply`.
export function stubShellBridge(reply: () => Promise<unknown>): SentCommand[] {
  const sent: SentCommand[] = [];
  const bridge: TessmoraIpcBridge = {
    windowLabel: 'main',
    webviewLabel: 'main',
    restartReason: null,
    invoke: (command, payload, headers) => {
      sent.push({ command, payload, headers });
      return reply();
    },
  };
  vi.stubGlobal('__TESSMORA_IPC__', bridge);
  return sent;
}
