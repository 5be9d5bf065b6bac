// The header reader's work must not grow with the size of the image data: a 32 MiB PNG and a 1 KiB PNG with the
// same chunks ahead of the image data cost the same, and so do a JPEG with a large scan and the same JPEG cut
// short after its frame header.
import { readImageHeader } from '../pipeline/header';
import { concatBytes, listPngChunks, pngChunk } from '../pipeline/testing/png-chunks';
import { imagemagick } from '../pipeline/testing/real-encoders';
import { compareCallTimes } from './measure';

const MiB = 1024 * 1024;

function pngOfSize(prefix: Uint8Array, totalBytes: number): Uint8Array {
  const iend = pngChunk('IEND');
  const dataLength = totalBytes - prefix.length - 12 - iend.length;
  return concatBytes(prefix, pngChunk('IDAT', new Uint8Array(dataLength)), iend);
}

function pngPair(): [Uint8Array, Uint8Array] {
  // ImageMagick writes several ancillary chunks (gAMA, cHRM, bKGD, tEXt, ...) ahead of the image data.
  const real = imagemagick(['-size', '64x64', 'gradient:', '-set', 'comment', 'bench'], 'PNG32:prefix.png');
  const firstIdat = listPngChunks(real).find((chunk) => chunk.tag === 'IDAT');
  if (!firstIdat) throw new Error('ImageMagick wrote no IDAT');
  const prefix = real.subarray(0, firstIdat.start);
  return [pngOfSize(prefix, 32 * MiB), pngOfSize(prefix, 1024)];
}

function jpegPair(): [Uint8Array, Uint8Array] {
  const large = imagemagick(['-size', '2500x2500', 'xc:', '+noise', 'Random', '-quality', '98'], 'JPEG:large.jpg');
  let scan = -1;
  for (let i = 2; i + 1 < large.length; i += 1) {
    if (large[i] === 0xff && large[i + 1] === 0xda) {
      scan = i;
      break;
    }
  }
  if (scan < 0) throw new Error('no start of scan');
  return [large, large.slice(0, scan + 64)];
}

function compare(label: string, large: Uint8Array, small: Uint8Array): void {
  const { subjectTime, referenceTime, ratio } = compareCallTimes(
    () => readImageHeader(large),
    () => readImageHeader(small),
  );
  const size = (bytes: Uint8Array) =>
    bytes.length >= MiB ? `${(bytes.length / MiB).toFixed(1)} MiB` : `${bytes.length} B`;
  const micros = (ms: number) => `${(ms * 1000).toFixed(2)} µs`;
  console.log(
    `readImageHeader ${label}: ${size(large)} ${micros(subjectTime)} / ${size(small)} ${micros(referenceTime)} = ` +
      `${ratio.toFixed(2)}× (the reader's work must not grow with the image data: ≈1×)`,
  );
}

compare('PNG', ...pngPair());
compare('JPEG', ...jpegPair());
