// Whether the web view's canvas reduces an image with a proper low-pass filter, as Chromium's does (mipmaps and a
// cubic filter). WebKitGTK's draws in one bilinear step whatever the smoothing quality asks, which folds detail
// finer than the new grid into moiré. A checkerboard of 3-pixel squares reduced 8 times, on canvases large enough
// to be drawn as the engine draws photos, must come out an even grey; it takes a few milliseconds.
const PROBE_SIZE = 768;
const SQUARE = 3;
const REDUCTION = 8;
// Grey levels of standard deviation; a filter that aliases leaves about 85.
const EVEN_GREY = 10;

export function canvasFiltersReductions(): boolean {
  const source = document.createElement('canvas');
  const target = document.createElement('canvas');
  try {
    source.width = source.height = PROBE_SIZE;
    const size = PROBE_SIZE / REDUCTION;
    target.width = target.height = size;
    const sourceContext = source.getContext('2d');
    const targetContext = target.getContext('2d', { willReadFrequently: true });
    if (!sourceContext || !targetContext) return false;
    const board = sourceContext.createImageData(PROBE_SIZE, PROBE_SIZE);
    for (let y = 0; y < PROBE_SIZE; y += 1) {
      for (let x = 0; x < PROBE_SIZE; x += 1) {
        const level = (Math.floor(x / SQUARE) + Math.floor(y / SQUARE)) % 2 ? 255 : 0;
        board.data.fill(level, (y * PROBE_SIZE + x) * 4, (y * PROBE_SIZE + x) * 4 + 3);
        board.data[(y * PROBE_SIZE + x) * 4 + 3] = 255;
      }
    }
    sourceContext.putImageData(board, 0, 0);
    targetContext.imageSmoothingQuality = 'high';
    targetContext.drawImage(source, 0, 0, size, size);
    return deviation(targetContext.getImageData(0, 0, size, size).data) < EVEN_GREY;
  } catch {
    return false;
  } finally {
    source.width = source.height = target.width = target.height = 0;
  }
}

function deviation(rgba: Uint8ClampedArray): number {
  let sum = 0;
  let squares = 0;
  const count = rgba.length / 4;
  for (let i = 0; i < rgba.length; i += 4) {
    const level = rgba[i] ?? 0;
    sum += level;
    squares += level * level;
  }
  const mean = sum / count;
  return Math.sqrt(Math.max(0, squares / count - mean * mean));
}
