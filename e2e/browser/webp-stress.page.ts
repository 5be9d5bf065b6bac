// Runs inside Chromium: the desktop stress page's conversion runs, with a canvas that answers PNG for WebP as
// WebKitGTK's does, so that every conversion goes through the WebP worker.
import { keepFile } from '../desktop/pages/stress';

export { convertKept, finishRun, startRun } from '../desktop/pages/stress';

const originalToBlob = HTMLCanvasElement.prototype.toBlob;
HTMLCanvasElement.prototype.toBlob = function (
  this: HTMLCanvasElement,
  callback: BlobCallback,
  type?: string,
  quality?: number,
) {
  originalToBlob.call(this, callback, type === 'image/webp' ? 'image/png' : type, quality);
};

export async function keepPhoto(
  key: string,
  url: string,
  name: string,
  type: string,
  width: number,
  height: number,
): Promise<void> {
  const file = new File([await (await fetch(url)).arrayBuffer()], name, { type });
  keepFile(key, file, width, height);
}
