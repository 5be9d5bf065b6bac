import type { Rgba } from './images';

// Peak signal-to-noise ratio of the colour channels, in decibels; Infinity for the same pixels.
export function psnr(a: Rgba, b: Rgba): number {
  if (a.width !== b.width || a.height !== b.height) throw new Error('the images differ in size');
  let squares = 0;
  let samples = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; c += 1) {
      const d = (a.data[i + c] ?? 0) - (b.data[i + c] ?? 0);
      squares += d * d;
      samples += 1;
    }
  }
  return squares === 0 ? Infinity : 10 * Math.log10((255 * 255 * samples) / squares);
}

// The mean and standard deviation of the red channel, in grey levels.
export function greyLevels(image: Rgba): { mean: number; deviation: number } {
  let sum = 0;
  let squares = 0;
  const count = image.width * image.height;
  for (let i = 0; i < image.data.length; i += 4) {
    const v = image.data[i] ?? 0;
    sum += v;
    squares += v * v;
  }
  const mean = sum / count;
  return { mean, deviation: Math.sqrt(Math.max(0, squares / count - mean * mean)) };
}
