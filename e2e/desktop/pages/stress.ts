// The WebP stress in the shell: real photos converted through the studio's conversion path, many times over, in
// conversion runs as the studio's convert workflow makes them. The test compares every result with native cwebp
// on the very pixels that went to the worker, so each conversion also reports those pixels (a hash, and the bytes
// when asked) and whether their buffer was transferred. The Chromium stress runs the same module.
import { pageHost } from '../../../shell-bridge/host';
import { startConversionRun, type ConversionRun, type OutputSettings } from '../../../pipeline/convert';
import { ImageError } from '../../../pipeline/image-error';
import { fromBase64, toBase64 } from '../../../testkit/in-page/base64';
import { isPixelToolsRequest } from '../../../testkit/in-page/worker-kinds';

interface KeptSource {
  file: File;
  width: number;
  height: number;
}

export type StressOutcome =
  | {
      ok: true;
      width: number;
      height: number;
      bytes: string;
      pixelsHash: string;
      pixels: string | null;
      pixelsTransferred: boolean;
    }
  | { ok: false; error: string };

const sources = new Map<string, KeptSource>();
let run: ConversionRun | undefined;

export function keepFile(key: string, file: File, width: number, height: number): void {
  sources.set(key, { file, width, height });
}

// The photo crosses WebDriver once; every conversion after that starts from the same file.
function keepSource(key: string, bytes: string, name: string, type: string, width: number, height: number): void {
  keepFile(key, new File([fromBase64(bytes)], name, { type }), width, height);
}

export function startRun(): void {
  run?.finish();
  run = startConversionRun(pageHost());
}

export function finishRun(): void {
  run?.finish();
  run = undefined;
}

// 32-bit FNV-1a: enough to see that two conversions handed the worker the same pixels.
function hash(bytes: Uint8Array): string {
  let value = 0x811c9dc5;
  for (const byte of bytes) value = Math.imul(value ^ byte, 0x01000193);
  return `${(value >>> 0).toString(16)}:${bytes.length}`;
}

export async function convertKept(key: string, settings: OutputSettings, wantPixels: boolean): Promise<StressOutcome> {
  const source = sources.get(key);
  if (!source || !run) throw new Error(`no source ${key} or no run`);
  const sent: { data: Uint8Array; copy: Uint8Array }[] = [];
  const originalPostMessage = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (
    this: Worker,
    message: unknown,
    options?: Transferable[] | StructuredSerializeOptions,
  ) {
    // The WebP worker's requests; those of the pixel tools name their job.
    const request = message as { pixels?: { data?: Uint8Array | Uint8ClampedArray } } | null;
    const data = isPixelToolsRequest(message) ? undefined : request?.pixels?.data;
    if (data) {
      const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
      sent.push({ data: bytes, copy: bytes.slice() });
    }
    Reflect.apply(originalPostMessage, this, [message, options]);
  };
  try {
    const result = await run.convert(source, settings);
    const [request] = sent;
    if (sent.length !== 1 || !request) throw new Error(`${sent.length} pixel requests went to WebP workers`);
    return {
      ok: true,
      width: result.width,
      height: result.height,
      bytes: toBase64(new Uint8Array(await result.blob.arrayBuffer())),
      pixelsHash: hash(request.copy),
      pixels: wantPixels ? toBase64(request.copy) : null,
      pixelsTransferred: request.data.byteLength === 0,
    };
  } catch (error) {
    return { ok: false, error: error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}` };
  } finally {
    Worker.prototype.postMessage = originalPostMessage;
  }
}

Object.assign(window, { stress: { keepSource, startRun, convertKept, finishRun } });
