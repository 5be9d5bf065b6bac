// Runs in the page (Chromium through the browser harness, WebKitGTK through the shell's test pages): the ways the
// engine offers to draw a photo at the target size and read its pixels back, each timed from the draw to the last
// byte read (an accelerated canvas draws only when it is read), and each compared with the way conversion reads
// today: a canvas's whole getImageData.
import { pageHost } from '../../shell-bridge/host';
import { decodeImage } from '../../pipeline/decode';
import { fromBase64 } from './base64';

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export interface ReadBackTimes {
  way: string;
  ms: number[];
  // Every read gave the very bytes of today's way.
  sameBytes: boolean;
}

const BAND_ROWS = 256;

let file: Blob | undefined;

// The shell's pages cannot fetch from the benchmark, so there the photo arrives as a Base64 script argument.
export function receiveFile(base64: string, type: string): number {
  file = new Blob([fromBase64(base64)], { type });
  return file.size;
}

export async function fetchFile(url: string): Promise<number> {
  file = await (await fetch(url)).blob();
  return file.size;
}

function readWhole(context: Context, width: number, height: number): Uint8ClampedArray {
  return context.getImageData(0, 0, width, height).data;
}

function readInBands(context: Context, width: number, height: number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let top = 0; top < height; top += BAND_ROWS) {
    pixels.set(context.getImageData(0, top, width, Math.min(BAND_ROWS, height - top)).data, top * width * 4);
  }
  return pixels;
}

interface Way {
  name: string;
  context(width: number, height: number): { context: Context; release(): void };
  read(context: Context, width: number, height: number): Uint8ClampedArray;
}

function onCanvas(settings?: CanvasRenderingContext2DSettings) {
  return (width: number, height: number) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', settings);
    if (!context) throw new Error('no 2D context');
    return { context, release: () => ((canvas.width = 0), (canvas.height = 0)) };
  };
}

function onOffscreenCanvas(settings?: CanvasRenderingContext2DSettings) {
  return (width: number, height: number) => {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', settings);
    if (!context) throw new Error('no 2D context');
    return { context, release: () => ((canvas.width = 0), (canvas.height = 0)) };
  };
}

const WAYS: Way[] = [
  { name: 'canvas, whole (today)', context: onCanvas(), read: readWhole },
  { name: 'canvas, in bands of 256 rows', context: onCanvas(), read: readInBands },
  { name: 'canvas made for frequent reads', context: onCanvas({ willReadFrequently: true }), read: readWhole },
  { name: 'OffscreenCanvas', context: onOffscreenCanvas(), read: readWhole },
  {
    name: 'OffscreenCanvas made for frequent reads',
    context: onOffscreenCanvas({ willReadFrequently: true }),
    read: readWhole,
  },
];

function sameBytes(a: Uint8ClampedArray, b: Uint8ClampedArray): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

// The rounds take the ways in turn, so that a change of load falls on all of them alike.
export async function timeReadBacks(width: number, height: number, rounds: number): Promise<ReadBackTimes[]> {
  const source = file;
  if (!source) throw new Error('no file received');
  return decodeImage(
    source,
    async (image) => {
      const results = WAYS.map((way) => ({ way: way.name, ms: [] as number[], sameBytes: true }));
      for (let round = 0; round < rounds; round += 1) {
        let today: Uint8ClampedArray | undefined;
        for (const [index, way] of WAYS.entries()) {
          const { context, release } = way.context(width, height);
          try {
            const start = performance.now();
            context.imageSmoothingQuality = 'high';
            context.drawImage(image.source, 0, 0, width, height);
            const pixels = way.read(context, width, height);
            const result = results[index];
            if (!result) throw new Error('no result row');
            result.ms.push(performance.now() - start);
            today ??= pixels;
            result.sameBytes &&= sameBytes(pixels, today);
          } finally {
            release();
          }
        }
      }
      return results;
    },
    pageHost().decodesToBitmaps,
  );
}
