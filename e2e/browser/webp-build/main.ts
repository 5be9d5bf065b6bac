// A production build of just the WebP worker path, built with the project's Vite settings, so the test sees the
// assets and URLs that dist/ gets.
import { encodeWebpInWorker } from '../../../pipeline/webp/encode-in-worker';

async function encodeFromUrl(url: string, width: number, height: number, quality: number): Promise<number[]> {
  const data = new Uint8ClampedArray(await (await fetch(url)).arrayBuffer());
  const blob = await encodeWebpInWorker({ width, height, data }, quality);
  return Array.from(new Uint8Array(await blob.arrayBuffer()));
}

Object.assign(window, { encodeFromUrl });
