import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';

// The batches of the benchmarks: the 24 real photos of 8 MP and more that the WebP stress tests convert, and the
// same photos enlarged to just under 32 MP (bench/make-large-photos.sh). Each folder lists its photos in
// photos.txt as "path width height" lines, the paths below its root/.
export const BATCH_PHOTOS = resolve('build/stress-photos');
export const LARGE_PHOTOS = resolve('build/bench-large-photos');

export interface ListedPhoto {
  path: string;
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
      const [path = '', width, height] = line.split(' ');
      const type = path.endsWith('.png') ? 'image/png' : 'image/jpeg';
      return { path: join(folder, 'root', path), name: basename(path), type, width: Number(width), height: Number(height) };
    });
}

export const megapixels = (photos: readonly ListedPhoto[]) => photos.reduce((sum, p) => sum + p.width * p.height, 0) / 1e6;
