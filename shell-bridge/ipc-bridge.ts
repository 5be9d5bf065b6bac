import { headerNames, ipcEndpoint, shellGlobals, type RestartReason } from './contract';

// What the shell hands the start script each time it loads the studio.
export interface LaunchValues {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  // This page's key: the shell answers only requests that carry it.
  readonly key: string;
  // Null on the first load.
  readonly restart: RestartReason | null;
}

// Defines the desktop-shell flag and the IPC bridge on `scope` (the page's global object). `invoke` posts the
// command to the ipc: scheme: raw bytes as the body unchanged, anything else as JSON encoded to UTF-8, always with
// the body's length; the reply is JSON, text or nothing (204), and any other status rejects with the shell's error
// text.
// Page scripts run in the same world and may replace globals or add getters to Object.prototype, which every
// lookup of a missing property reaches. So everything the bridge uses is taken now, before the page runs, and
// every object it hands to fetch has no prototype: a getter on Object.prototype never sees the key. Plain index
// loops and no spreading, since a page may replace array iteration too.
export function installIpcBridge(scope: typeof globalThis, launch: LaunchValues): void {
  const { create, defineProperty, freeze, getOwnPropertyDescriptor, getPrototypeOf } = scope.Object;
  const { apply, ownKeys } = scope.Reflect;
  const send = scope.fetch.bind(scope);
  const { parse, stringify } = scope.JSON;
  const toText = scope.String;
  const encoder = new scope.TextEncoder();
  const encodeText = scope.TextEncoder.prototype.encode;
  const encode = (text: string): Uint8Array => apply(encodeText, encoder, [text]);
  const typedArrayPrototype = getPrototypeOf(scope.Uint8Array.prototype) as object;
  // Brand checks that no page script can fool: the intrinsic getters throw or answer undefined for anything else.
  const typedArrayTag = getOwnPropertyDescriptor(typedArrayPrototype, Symbol.toStringTag)?.get;
  const typedArrayLength = getOwnPropertyDescriptor(typedArrayPrototype, 'byteLength')?.get;
  const bufferLength = getOwnPropertyDescriptor(scope.ArrayBuffer.prototype, 'byteLength')?.get;
  if (!typedArrayTag || !typedArrayLength || !bufferLength) throw new Error('the page lacks typed arrays');
  const byteLengthOf = (payload: unknown): number | null => {
    if (apply(typedArrayTag, payload, []) === 'Uint8Array') return apply(typedArrayLength, payload, []) as number;
    try {
      return apply(bufferLength, payload, []) as number;
    } catch {
      return null;
    }
  };
  const record = (...pairs: unknown[]): Record<string, unknown> => {
    const target = create(null) as Record<string, unknown>;
    for (let i = 0; i < pairs.length; i += 2) target[pairs[i] as string] = pairs[i + 1];
    return target;
  };
  const define = (name: string, value: unknown) =>
    defineProperty(scope, name, { value, writable: false, enumerable: false, configurable: false });

  const invoke = async (command: string, payload: unknown, headers?: unknown): Promise<unknown> => {
    let length = byteLengthOf(payload);
    const binary = length !== null;
    const body = binary ? payload : encode(stringify(payload ?? {}));
    if (!binary) length = apply(typedArrayLength, body, []) as number;
    const fields = create(null) as Record<string, string>;
    if (headers !== null && typeof headers === 'object') {
      const names = ownKeys(headers);
      for (let i = 0; i < names.length; i += 1) {
        const name = names[i];
        if (typeof name === 'string') fields[name] = toText((headers as Record<string, unknown>)[name]);
      }
    }
    fields['Content-Type'] = binary ? 'application/octet-stream' : 'application/json';
    fields[headerNames.bodyLength] = toText(length);
    fields[headerNames.key] = launch.key;
    const response = await send(
      ipcEndpoint + toText(command),
      record('method', 'POST', 'body', body, 'headers', fields) as RequestInit,
    );
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    if (response.status === 204) return undefined;
    return (response.headers.get('Content-Type') ?? '').startsWith('application/json') ? parse(text) : text;
  };
  define(shellGlobals.desktopFlag, true);
  define(
    shellGlobals.ipcBridge,
    freeze(
      record(
        'windowLabel',
        launch.windowLabel,
        'webviewLabel',
        launch.webviewLabel,
        'restartReason',
        launch.restart,
        'invoke',
        invoke,
      ),
    ),
  );
}
