import { afterEach, describe, expect, it, vi } from 'vitest';
import { installIpcBridge } from './ipc-bridge';

const LAUNCH = { windowLabel: 'main', webviewLabel: 'main', key: 'feedbeeffeedbeeffeedbeeffeedbeef', restart: null };

interface Sent {
  address: string;
  init: RequestInit;
}

// A page's global object with a fetch of its own that records each request and answers with `reply`.
function pageWith(reply: () => Response): { page: typeof globalThis; sent: Sent[] } {
  const sent: Sent[] = [];
  const page = Object.create(globalThis) as typeof globalThis;
  page.fetch = async (address, init) => {
    sent.push({ address: String(address), init: init ?? {} });
    return reply();
  };
  installIpcBridge(page, LAUNCH);
  return { page, sent };
}

function bridgeOf(page: typeof globalThis): TessmoraIpcBridge {
  return (page as unknown as { __TESSMORA_IPC__: TessmoraIpcBridge }).__TESSMORA_IPC__;
}

const noContent = () => new Response(null, { status: 204 });

describe('the IPC bridge', () => {
  afterEach(() => vi.restoreAllMocks());

  it('defines a read-only true flag and a frozen bridge with the labels', () => {
    const { page } = pageWith(noContent);
    for (const name of ['__TESSMORA_DESKTOP__', '__TESSMORA_IPC__']) {
      const descriptor = Object.getOwnPropertyDescriptor(page, name);
      expect(descriptor).toMatchObject({ writable: false, configurable: false, enumerable: false });
    }
    expect(Object.getOwnPropertyDescriptor(page, '__TESSMORA_DESKTOP__')?.value).toBe(true);
    const bridge = bridgeOf(page);
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(Object.getPrototypeOf(bridge)).toBeNull();
    expect([bridge.windowLabel, bridge.webviewLabel, bridge.restartReason]).toEqual(['main', 'main', null]);
  });

  it('tells the page why the shell loaded it again', () => {
    const page = Object.create(globalThis) as typeof globalThis;
    installIpcBridge(page, { ...LAUNCH, restart: 'memory' });
    expect(bridgeOf(page).restartReason).toBe('memory');
  });

  it('posts bytes unchanged with their length and the launch key, in objects without a prototype', async () => {
    const { page, sent } = pageWith(noContent);
    const bytes = Uint8Array.from([0x50, 0x4b, 0, 255]);
    await expect(
      bridgeOf(page).invoke('fs/write-file', bytes, { path: '%2Ftmp%2Fa.zip', options: 'undefined' }),
    ).resolves.toBeUndefined();
    expect(sent).toHaveLength(1);
    const [{ address, init }] = sent as [Sent];
    expect(address).toBe('ipc://localhost/fs/write-file');
    expect(init.method).toBe('POST');
    expect(init.body).toBe(bytes);
    expect({ ...(init.headers as Record<string, string>) }).toEqual({
      path: '%2Ftmp%2Fa.zip',
      options: 'undefined',
      'Content-Type': 'application/octet-stream',
      'tessmora-body-length': '4',
      'tessmora-ipc-key': 'feedbeeffeedbeeffeedbeeffeedbeef',
    });
    expect(Object.getPrototypeOf(init)).toBeNull();
    expect(Object.getPrototypeOf(init.headers)).toBeNull();
  });

  it('sends anything else as JSON in UTF-8, its length counted in bytes', async () => {
    const { page, sent } = pageWith(noContent);
    await bridgeOf(page).invoke('dialog/save', { options: { defaultPath: 'Café.zip' } });
    const body = sent[0]?.init.body as Uint8Array;
    expect(new TextDecoder().decode(body)).toBe('{"options":{"defaultPath":"Café.zip"}}');
    expect((sent[0]?.init.headers as Record<string, string>)['tessmora-body-length']).toBe(String(body.byteLength));
    expect((sent[0]?.init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it.each([
    ['JSON', () => Response.json(['/home/user/a.zip']), ['/home/user/a.zip']],
    ['text', () => new Response('plain', { headers: { 'Content-Type': 'text/plain' } }), 'plain'],
    ['nothing', noContent, undefined],
  ])('resolves with a reply of %s', async (_, reply, expected) => {
    const { page } = pageWith(reply);
    await expect(bridgeOf(page).invoke('dialog/save', {})).resolves.toEqual(expected);
  });

  it("rejects with the shell's error text", async () => {
    const { page } = pageWith(() => new Response('forbidden path: /etc/passwd', { status: 400 }));
    await expect(bridgeOf(page).invoke('fs/write-file', new Uint8Array(1))).rejects.toThrow(
      'forbidden path: /etc/passwd',
    );
  });

  // Page scripts share the bridge's world: what they replace after the start must not change what it sends.
  it('keeps using what it took at the start when the page replaces fetch, JSON and TextEncoder afterwards', async () => {
    const { page, sent } = pageWith(noContent);
    const replaced = vi.fn();
    page.fetch = replaced;
    const stringify = vi.spyOn(JSON, 'stringify');
    const encode = vi.spyOn(TextEncoder.prototype, 'encode');
    await bridgeOf(page).invoke('dialog/save', { options: {} });
    expect(replaced).not.toHaveBeenCalled();
    expect(stringify).not.toHaveBeenCalled();
    expect(encode).not.toHaveBeenCalled();
    expect(sent).toHaveLength(1);
  });
});
