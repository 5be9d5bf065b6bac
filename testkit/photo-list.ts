import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';

// The 24 real photos of 8 MP and more that the WebP stress tests and the batch benchmarks convert
// (scripts/fetch-stress-photos.sh). A photo folder lists its photos in photos.txt as "path width height" lines,
// the paths below its root/.
export const STRESS_PHOTOS = resolve('build/stress-photos');
// The same photos enlarged to just under the studio's 32 MP limit (bench/make-large-photos.sh).
export const LARGE_PHOTOS = resolve('build/bench-large-photos');

export interface ListedPhoto {
  // Below the folder's root/, as listed.
  path: string;
  file: string;
  name: string;
  type: string;
  width: number;
  height: number;
}

export function readPhotoList(folder: string): ListedPhoto[] {
  return readFileSync(join(folder, 'photos.txt'), 'utf8')
    .trim()
    .split('\n')
    .map((line) => {
      const [, path = '', width = '0', height = '0'] = /^(.*) (\d+) (\d+)$/.exec(line) ?? [];
      const type = path.endsWith('.png') ? 'image/png' : 'image/jpeg';
      return {
        path,
        file: join(folder, 'root', path),
        name: basename(path),
        type,
        width: Number(width),
        height: Number(height),
      };
    });
}

export const megapixels = (photos: readonly ListedPhoto[]) =>
  photos.reduce((sum, p) => sum + p.width * p.height, 0) / 1e6;
