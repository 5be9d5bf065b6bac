import { readFileSync } from 'node:fs';
import { cwebp } from '../pipeline/testing/real-encoders';
import { photoPath } from '../pipeline/webp/testing/photos';

export interface CutOffImage {
  readonly name: string;
  readonly type: string;
  readonly bytes: Uint8Array;
}

// Real files cut off part-way through their image data, as an interrupted copy or download leaves them. Each
// header is whole, so the header reader lets them through, and a web view decodes each into a partly or wholly
// empty picture without an error.
export function cutOffImages(): CutOffImage[] {
  const jpeg = readFileSync(photoPath('nature/Aqua.jpg')); // 2560 × 1600, 200 kB
  const png = readFileSync(photoPath('abstract/Arc-Colors-Transparent-Wallpaper.png')); // image data in chunks of 8 KiB
  // With transparency cwebp writes the extended format, whose first chunk stays whole when the image data is cut.
  const webp = cwebp(png, ['-q', '80']);
  return [
    { name: 'cut-photo.jpg', type: 'image/jpeg', bytes: jpeg.subarray(0, 30_000) },
    { name: 'cut-wallpaper.png', type: 'image/png', bytes: png.subarray(0, 100_000) },
    { name: 'cut-wallpaper.webp', type: 'image/webp', bytes: webp.subarray(0, Math.floor(webp.length / 2)) },
  ];
}
