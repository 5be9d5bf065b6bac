import { afterEach, describe, expect, it, vi } from 'vitest';
import { invokeShell, shellCommands } from './ipc';
import { stubShellBridge } from '../testing/shell-bridge';

describe('invokeShell', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('rejects and names the command when the page runs outside the shell', async () => {
    expect('__TESSMORA_IPC__' in globalThis).toBe(false);
    await expect(invokeShell(shellCommands.save, { options: {} })).rejects.toThrow(
      'cannot send dialog/save: the desktop shell bridge is missing',
    );
  });

  it('forwards command, payload and headers to the bridge and resolves with its reply', async () => {
    const sent = stubShellBridge(async () => ({ answer: 42 }));
    const bytes = Uint8Array.from([0, 255]);
    await expect(invokeShell(shellCommands.write, bytes, { handle: '1' })).resolves.toEqual({ answer: 42 });
    expect(sent).toEqual([{ command: 'fs/write', payload: bytes, headers: { handle: '1' } }]);
    expect(sent[0]?.payload).toBe(bytes);
  });

  it("rejects with the shell's failure unchanged", async () => {
    const failure = new Error('forbidden path: /etc/passwd');
    stubShellBridge(() => Promise.reject(failure));
    await expect(invokeShell(shellCommands.writeFile, new Uint8Array(), {})).rejects.toBe(failure);
  });
});
