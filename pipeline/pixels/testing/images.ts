import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { IMAGEMAGICK, imagemagick, inTemporaryFolder, runEncoder } from '../../testing/real-encoders';

// Straight-alpha RGBA pixels with their size.
export interface Rgba {
  width: number;
  height: number;
  data: Uint8Array;
}

// Room for the largest image's pixels; ImageMagick's warnings (a photo's malformed XMP, say) stay out of the output.
const BIG = { maxBuffer: 1 << 30, stdio: ['pipe', 'pipe', 'pipe'] as ('pipe' | 'ignore')[] };

// ImageMagick's own reading of a file: its pixels as 8-bit RGBA.
export function decodeToRgba(file: Uint8Array): Rgba {
  return inTemporaryFolder((folder) => {
    writeFileSync(join(folder, 'in'), file);
    const [width = 0, height = 0] = execFileSync('/usr/bin/identify', ['-format', '%w %h', join(folder, 'in')], BIG)
      .toString()
      .split(' ')
      .map(Number);
    const data = new Uint8Array(
      execFileSync(IMAGEMAGICK, [join(folder, 'in'), '-alpha', 'on', '-depth', '8', 'RGBA:-'], BIG),
    );
    return { width, height, data };
  });
}

// ImageMagick with `pixels` as its input image, `args` applied, and the result written as `output` (a format
// prefix and a name: 'PNG32:out.png', 'RGBA:out.rgba').
export function withImageMagick(pixels: Rgba, args: string[], output: string): Uint8Array {
  return imagemagick(['-size', `${pixels.width}x${pixels.height}`, '-depth', '8', 'RGBA:{in.rgba}', ...args], output, {
    'in.rgba': pixels.data,
  });
}

// The reference reduction: ImageMagick's Lanczos filter, in the same sRGB values as the studio's.
export function lanczosReference(pixels: Rgba, width: number, height: number): Rgba {
  return {
    width,
    height,
    data: withImageMagick(pixels, ['-filter', 'Lanczos', '-resize', `${width}x${height}!`], 'RGBA:out.rgba'),
  };
}

// A PNG of the pixels written as Chromium's canvas writes one: 8-bit RGBA, deflate without compression.
export function canvasLikePng(pixels: Rgba): Uint8Array {
  return withImageMagick(
    pixels,
    ['-strip', '-define', 'png:compression-level=0', '-define', 'png:compression-filter=0'],
    'PNG32:out.png',
  );
}

// The same PNG losslessly optimised by optipng at level 2, the reference of a PNG as small as its pixels allow.
export function optipng(png: Uint8Array): Uint8Array {
  return runEncoder('optipng', ['-quiet', '-o2', '-out', '{out.png}', '{in.png}'], 'out.png', { 'in.png': png });
}

// Pixels made by a function of the position, one grey level or a colour per pixel.
export function drawn(
  width: number,
  height: number,
  pixel: (x: number, y: number) => [number, number, number, number],
): Rgba {
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) data.set(pixel(x, y), (y * width + x) * 4);
  }
  return { width, height, data };
}

const grey = (level: number): [number, number, number, number] => [level, level, level, 255];

// Black and white squares of `square` pixels: detail that a reduction must average to grey.
export function checkerboard(width: number, height: number, square: number): Rgba {
  return drawn(width, height, (x, y) => grey((Math.floor(x / square) + Math.floor(y / square)) % 2 ? 255 : 0));
}

// Rings whose frequency grows with the distance from the centre up to the grid's own: every frequency a reduction
// must either keep or remove, none it may fold back.
export function zonePlate(size: number): Rgba {
  const k = Math.PI / size;
  return drawn(size, size, (x, y) => {
    const dx = x - size / 2;
    const dy = y - size / 2;
    return grey(Math.round(127.5 + 127.5 * Math.cos(k * (dx * dx + dy * dy))));
  });
}
