// Zoom levels of the preview dialog. A level is device pixels per pixel of the original, so 1 shows every pixel
// of the original on one pixel of the screen whatever the window's scale factor is.

export const ACTUAL_PIXELS = 1;
export const MAX_ZOOM = 8;

// The stops of the zoom buttons and keys: powers of two, so that above 100 % every pixel of the original covers a
// whole square of screen pixels. "Fit" comes below the first stop that is larger than it.
const ZOOM_STOPS: readonly number[] = [0.125, 0.25, 0.5, ACTUAL_PIXELS, 2, 4, MAX_ZOOM];

// Levels within this ratio count as equal, so that a level reached by the wheel near a stop steps past it.
const SAME_LEVEL = 1e-6;

// The next stop above `level` (at most the largest), or below it (0 when there is none: the caller falls back to
// fit).
export function nextZoomStop(level: number, direction: 'in' | 'out'): number {
  if (direction === 'in') return ZOOM_STOPS.find((stop) => stop > level * (1 + SAME_LEVEL)) ?? MAX_ZOOM;
  return ZOOM_STOPS.findLast((stop) => stop < level * (1 - SAME_LEVEL)) ?? 0;
}

// How much one wheel event zooms. A touchpad pinch arrives as wheel events with the Ctrl key set, whose delta
// Chromium makes from the pinch's own scale (e to the power of -delta/100), so the picture follows the fingers; a
// mouse wheel turns more slowly. Lines and pages are converted to pixels first, and one event never more than
// doubles or halves the level.
const DELTA_PIXELS = [1, 16, 400]; // by WheelEvent.deltaMode: pixels, lines, pages
const PIXELS_PER_E = { pinch: 100, wheel: 300 };

export function wheelZoomFactor(deltaY: number, deltaMode: number, pinch: boolean): number {
  const pixels = deltaY * (DELTA_PIXELS[deltaMode] ?? 1);
  const factor = Math.exp(-pixels / PIXELS_PER_E[pinch ? 'pinch' : 'wheel']);
  return Math.min(2, Math.max(0.5, factor));
}

// The level as the fraction that the percent formatter shows: whole per cent, never 0.
export function shownLevel(level: number): number {
  return Math.max(1, Math.round(level * 100)) / 100;
}
