// Runs inside Chromium: inspects files with the real pipeline and reports what happened, including every
// resource that the pipeline made and whether it was released.
import { pageHost } from '../../shell-bridge/host';
import { decodeImage } from '../../pipeline/decode';
import { ImageError } from '../../pipeline/image-error';
import { inspectImageFile, type ImportedImage } from '../../pipeline/imported-image';

interface Tracking {
  objectUrls: string[];
  revoked: Set<string>;
  bitmaps: ImageBitmap[];
  images: HTMLImageElement[];
  canvases: HTMLCanvasElement[];
  decodeCalls: number;
  byteReads: number;
  buffers: ArrayBuffer[];
  bytesHeldAtDecode: boolean;
}

export type InspectOutcome =
  | {
      ok: true;
      width: number;
      height: number;
      format: string;
      fileName: string;
      fileType: string;
      fileLastModified: number;
      keptSameFile: boolean;
      thumbnailType: string;
      thumbnailWidth: number;
      thumbnailHeight: number;
      thumbnailHasTransparency: boolean;
      released: Released;
    }
  | { ok: false; error: string; released: Released };

export interface Released {
  // Object URLs for an image element and bitmaps: each way the pipeline has of holding a decoded image.
  decodersMade: number;
  allDecodersReleased: boolean;
  imageSourcesRemoved: boolean;
  canvasesShrunk: boolean;
  decodeCalls: number;
  byteReads: number;
  // Every buffer of the file's bytes that was read was released again before the decoder was asked for the image.
  bytesReleased: boolean;
}

let tracking: Tracking | undefined;

// Wraps the platform facilities that the pipeline uses, so the test sees each resource it makes.
function track(): Tracking {
  if (tracking) return tracking;
  const state: Tracking = {
    objectUrls: [],
    revoked: new Set(),
    bitmaps: [],
    images: [],
    canvases: [],
    decodeCalls: 0,
    byteReads: 0,
    buffers: [],
    bytesHeldAtDecode: false,
  };
  const noteDecode = () => {
    state.decodeCalls += 1;
    state.bytesHeldAtDecode ||= state.buffers.some((buffer) => !buffer.detached);
  };
  const createObjectURL = URL.createObjectURL.bind(URL);
  const revokeObjectURL = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object: Blob | MediaSource) => {
    const url = createObjectURL(object);
    state.objectUrls.push(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => {
    state.revoked.add(url);
    revokeObjectURL(url);
  };
  const createElement = document.createElement.bind(document);
  document.createElement = ((tagName: string, options?: ElementCreationOptions) => {
    const element = createElement(tagName, options);
    if (element instanceof HTMLImageElement) state.images.push(element);
    if (element instanceof HTMLCanvasElement) state.canvases.push(element);
    return element;
  }) as typeof document.createElement;
  const createBitmap = window.createImageBitmap.bind(window);
  window.createImageBitmap = (async (...args: Parameters<typeof createImageBitmap>) => {
    noteDecode();
    const bitmap = await createBitmap(...args);
    state.bitmaps.push(bitmap);
    return bitmap;
  }) as typeof createImageBitmap;
  const decode = HTMLImageElement.prototype.decode;
  HTMLImageElement.prototype.decode = function (this: HTMLImageElement) {
    noteDecode();
    return decode.call(this);
  };
  for (const method of ['arrayBuffer', 'bytes', 'text', 'stream', 'slice'] as const) {
    const original = Blob.prototype[method] as (this: Blob, ...args: unknown[]) => unknown;
    Object.defineProperty(Blob.prototype, method, {
      configurable: true,
      writable: true,
      value(this: Blob, ...args: unknown[]) {
        state.byteReads += 1;
        const result = original.apply(this, args);
        if (method === 'arrayBuffer')
          void (result as Promise<ArrayBuffer>).then(
            (buffer) => state.buffers.push(buffer),
            () => {},
          );
        return result;
      },
    });
  }
  tracking = state;
  return state;
}

function resetTracking(state: Tracking): void {
  state.objectUrls.length = 0;
  state.revoked.clear();
  state.bitmaps.length = 0;
  state.images.length = 0;
  state.canvases.length = 0;
  state.decodeCalls = 0;
  state.byteReads = 0;
  state.buffers.length = 0;
  state.bytesHeldAtDecode = false;
}

function released(state: Tracking): Released {
  return {
    decodersMade: state.objectUrls.length + state.bitmaps.length,
    // A closed bitmap reports a size of 0 × 0.
    allDecodersReleased:
      state.objectUrls.every((url) => state.revoked.has(url)) && state.bitmaps.every((bitmap) => bitmap.width === 0),
    imageSourcesRemoved: state.images.every((image) => !image.hasAttribute('src')),
    canvasesShrunk: state.canvases.every((canvas) => canvas.width === 0 && canvas.height === 0),
    decodeCalls: state.decodeCalls,
    byteReads: state.byteReads,
    bytesReleased: state.buffers.every((buffer) => buffer.detached) && !state.bytesHeldAtDecode,
  };
}

async function thumbnailFacts(thumbnail: Blob) {
  const bitmap = await createImageBitmap(thumbnail);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no context for reading the thumbnail');
  context.drawImage(bitmap, 0, 0);
  const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  let transparent = false;
  for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 255) transparent = true;
  const facts = { width: bitmap.width, height: bitmap.height, transparent };
  bitmap.close();
  return facts;
}

export interface FileDescription {
  url?: string; // fixture URL whose bytes make the file
  zeroBytes?: number; // or a file of this many zero bytes
  name: string;
  type: string;
  lastModified?: number;
}

// Optional faults injected into the canvas, to see that failures release what was made; or a bitmap decoder that
// refuses every file, which leaves decoding to an image element, as in the desktop shell.
export type InjectedFault = 'none' | 'noContext' | 'encoderYieldsNothing' | 'bitmapRefused';

export async function inspect(description: FileDescription, fault: InjectedFault = 'none'): Promise<InspectOutcome> {
  const parts: BlobPart[] = description.url
    ? [await (await fetch(description.url)).arrayBuffer()]
    : [new Uint8Array(description.zeroBytes ?? 0)];
  const file = new File(parts, description.name, {
    type: description.type,
    lastModified: description.lastModified ?? 1_700_000_000_000,
  });
  const state = track();
  const restore = injectFault(fault);
  resetTracking(state);
  let result: ImportedImage;
  try {
    result = await inspectImageFile(file, pageHost());
  } catch (error) {
    const name = error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`;
    return { ok: false, error: name, released: released(state) };
  } finally {
    restore(); // before the thumbnail is read back with the platform's own functions
  }
  const facts = released(state);
  const thumbnail = await thumbnailFacts(result.thumbnail);
  return {
    ok: true,
    width: result.width,
    height: result.height,
    format: result.format,
    fileName: result.file.name,
    fileType: result.file.type,
    fileLastModified: result.file.lastModified,
    keptSameFile: result.file === file,
    thumbnailType: result.thumbnail.type,
    thumbnailWidth: thumbnail.width,
    thumbnailHeight: thumbnail.height,
    thumbnailHasTransparency: thumbnail.transparent,
    released: facts,
  };
}

function injectFault(fault: InjectedFault): () => void {
  const prototype = HTMLCanvasElement.prototype;
  if (fault === 'bitmapRefused') {
    const createBitmap = window.createImageBitmap;
    window.createImageBitmap = (() =>
      Promise.reject(new DOMException('refused', 'InvalidStateError'))) as typeof createImageBitmap;
    return () => {
      window.createImageBitmap = createBitmap;
    };
  }
  if (fault === 'noContext') {
    const getContext = prototype.getContext;
    prototype.getContext = (() => null) as typeof prototype.getContext;
    return () => {
      prototype.getContext = getContext;
    };
  }
  if (fault === 'encoderYieldsNothing') {
    const toBlob = prototype.toBlob;
    prototype.toBlob = function (callback: BlobCallback) {
      callback(null);
    };
    return () => {
      prototype.toBlob = toBlob;
    };
  }
  return () => {};
}

// Decodes an SVG of the given size with decodeImage, the one decoder the pipeline uses, and reports the decoded
// size or the failure. An SVG has no header the reader knows, so only the check of the decoded size can refuse it.
export async function decodeSvgOfSize(width: number, height: number): Promise<string> {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}"><rect width="10" height="10" fill="red"/></svg>`;
  try {
    return await decodeImage(
      new Blob([svg], { type: 'image/svg+xml' }),
      async (image) => `${image.width} × ${image.height}`,
      pageHost().decodesToBitmaps,
    );
  } catch (error) {
    return error instanceof ImageError ? `ImageError:${error.code}` : `other:${String(error)}`;
  }
}
