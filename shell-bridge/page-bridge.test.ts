import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubShellBridge } from '../export/testing/shell-bridge';
import { shellCommands } from './contract';
import { invokeShell, isDesktopShell, readableFile, restartReason, shellDropEntries } from './page-bridge';

describe('isDesktopShell', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['true', true, true],
    ['false', false, false],
    ['the text "true"', 'true', false],
    ['1', 1, false],
    ['an object', {}, false],
  ])('is set only by a true flag: %s', (_, value, expected) => {
    vi.stubGlobal('__TESSMORA_DESKTOP__', value);
    expect(isDesktopShell()).toBe(expected);
  });

  it('is not set when the flag is absent, as in any browser', () => {
    expect('__TESSMORA_DESKTOP__' in globalThis).toBe(false);
    expect(isDesktopShell()).toBe(false);
  });
});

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

describe('readableFile', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('is the file itself outside the shell, as in any browser', async () => {
    const file = new File(['bytes'], 'photo.png');
    expect('__TESSMORA_DROP__' in globalThis).toBe(false);
    await expect(readableFile(file)).resolves.toBe(file);
  });

  it("asks the shell's drop helper inside the shell", async () => {
    const dropped = new File(['stand-in'], 'photo.png');
    const read = new File(['real bytes'], 'photo.png');
    const helper: TessmoraDropHelper = {
      run: () => null,
      read: async (file) => (file === dropped ? read : file),
      entries: () => null,
    };
    vi.stubGlobal('__TESSMORA_DROP__', helper);
    await expect(readableFile(dropped)).resolves.toBe(read);
  });
});

describe('shellDropEntries', () => {
  afterEach(() => vi.unstubAllGlobals());

  it("is null in a browser, and what the shell's drop helper says of the transfer inside the shell", () => {
    const transfer = {};
    expect(shellDropEntries(transfer)).toBeNull();
    const carried: TessmoraDroppedEntry[] = [
      { kind: 'folder', name: 'Holiday', entries: [{ kind: 'other', name: 'Day 1' }] },
    ];
    const helper: TessmoraDropHelper = {
      run: () => null,
      read: async (file) => file,
      entries: (asked) => (asked === transfer ? carried : null),
    };
    vi.stubGlobal('__TESSMORA_DROP__', helper);
    expect(shellDropEntries(transfer)).toBe(carried);
    expect(shellDropEntries({})).toBeNull();
  });
});

describe('restartReason', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('is null in a browser and on a first load', () => {
    expect(restartReason()).toBeNull();
    stubShellBridge(async () => undefined);
    expect(restartReason()).toBeNull();
  });

  it.each(['crashed', 'memory'] as const)("is the shell's reason after a restart: %s", (reason) => {
    vi.stubGlobal('__TESSMORA_IPC__', {
      windowLabel: 'main',
      webviewLabel: 'main',
      restartReason: reason,
      invoke: vi.fn(),
    });
    expect(restartReason()).toBe(reason);
  });
});
