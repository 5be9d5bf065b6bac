// The check that a file is whole runs on every import and again before every conversion, so on a whole 32 MiB
// file it must cost a few milliseconds at most. Each figure stands beside a copy of the same bytes, which reading
// the file into memory costs anyway, timed in the same rounds.
import { checkImageComplete } from '../pipeline/completeness';
import type { ImageFormat } from '../pipeline/formats';
import { concatBytes } from '../pipeline/testing/png-chunks';
import { cwebp, imagemagick } from '../pipeline/testing/real-encoders';
import { compareCallTimes } from './measure';

const MiB = 1024 * 1024;
// Noise keeps the encoders from compressing: about 31 MiB of image data at 3300 × 3300.
const NOISE = ['-seed', '1', '-size', '3300x3300', 'xc:', '+noise', 'Random'];

// A lossy WebP's image chunk grown to `totalBytes` with zero bytes: the check reads the container, never the data.
function webpOfSize(totalBytes: number): Uint8Array {
  const small = cwebp(imagemagick(['-size', '64x64', 'gradient:'], 'PNG24:small.png'), ['-q', '80']);
  const grown = concatBytes(small, new Uint8Array(totalBytes - small.length));
  const view = new DataView(grown.buffer);
  view.setUint32(4, totalBytes - 8, true);
  view.setUint32(16, totalBytes - 20, true);
  return grown;
}

function compare(label: string, bytes: Uint8Array, format: ImageFormat, refused = false): void {
  const check = () => {
    try {
      checkImageComplete(bytes, format);
      if (refused) throw new Error(`${label} was not refused`);
    } catch (error) {
      if (!refused) throw error;
    }
  };
  const { subjectTime, referenceTime, ratio } = compareCallTimes(check, () => bytes.slice(), 10, 15);
  const expected = refused ? 'searched through once: about one pass over the bytes' : 'a few ms at most, far below 1×';
  console.log(
    `checkImageComplete ${label}, ${(bytes.length / MiB).toFixed(1)} MiB: ${subjectTime.toFixed(3)} ms / a copy of ` +
      `its bytes ${referenceTime.toFixed(2)} ms = ${ratio.toPrecision(2)}× (${expected})`,
  );
}

const jpeg = imagemagick([...NOISE, '-quality', '100'], 'JPEG:large.jpg');
const png = imagemagick(NOISE, 'PNG24:large.png');
compare('whole JPEG', jpeg, 'jpeg');
compare('whole PNG', png, 'png');
compare('whole WebP', webpOfSize(32 * MiB), 'webp');
// A file cut off in its scan data is searched through to the first start of scan before it is refused.
compare('JPEG cut off near its end (refused)', jpeg.subarray(0, jpeg.length - 1024), 'jpeg', true);
