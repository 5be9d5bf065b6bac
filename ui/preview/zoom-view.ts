import { MAX_ZOOM } from './zoom-levels';

export interface Point {
  readonly x: number;
  readonly y: number;
}

export interface Size {
  readonly width: number;
  readonly height: number;
}

// One image box of the dialog as laid out, in CSS pixels: the inside of the box, and the image element's own box
// before any transform (the picture fitted whole and centred in the box); with the pixel size of the image shown.
export interface FigureLayout {
  readonly box: Size;
  readonly fitted: Size;
  readonly pixels: Size;
}

// The dialog's figures, the original's first, and the device pixels per CSS pixel.
export interface Stage {
  readonly figures: readonly [FigureLayout, ...FigureLayout[]];
  readonly pixelRatio: number;
}

// A zoomed view: the level (device pixels per pixel of the original) and the point of the picture, 0 to 1 across
// and down, at the centre of every box. Every figure shows the same region, however many pixels its image has.
export interface Zoomed {
  readonly level: number;
  readonly centre: Point;
}

export type ZoomView = 'fit' | Zoomed;

// A point given by a pointer: its figure and its offset from the centre of that figure's box.
export interface Anchor {
  readonly figure: number;
  readonly offset: Point;
}

// Maps a figure's image element from its fitted box to the zoomed picture: scaled about the box's top-left corner,
// which then moves by `translate`.
export interface FigureTransform {
  readonly translate: Point;
  readonly scale: Point;
  // Device pixels per pixel of this figure's image: above 1 its pixels are drawn as squares.
  readonly pixelScale: number;
}

const CENTRE: Point = { x: 0.5, y: 0.5 };
const NO_ANCHOR: Anchor = { figure: 0, offset: { x: 0, y: 0 } };

export function fitLevel({ figures: [original], pixelRatio }: Stage): number {
  return (original.fitted.width * pixelRatio) / original.pixels.width;
}

export function levelOf(view: ZoomView, stage: Stage): number {
  return view === 'fit' ? fitLevel(stage) : view.level;
}

// The whole picture's size on screen at a level, in CSS pixels.
function shownSize({ figures: [original], pixelRatio }: Stage, level: number): Size {
  return { width: (original.pixels.width * level) / pixelRatio, height: (original.pixels.height * level) / pixelRatio };
}

// The larger box on each axis: the region shown is kept inside the picture for both boxes.
function largestBox({ figures }: Stage): Size {
  return {
    width: Math.max(...figures.map((figure) => figure.box.width)),
    height: Math.max(...figures.map((figure) => figure.box.height)),
  };
}

function clampAxis(centre: number, box: number, shown: number): number {
  if (shown <= box) return 0.5;
  const margin = box / (2 * shown);
  return Math.min(1 - margin, Math.max(margin, centre));
}

// A view as the current layout allows it: a level at or below fit is fit, a level above the largest is the
// largest, and the centre keeps the boxes on the picture (centred on an axis where the picture is smaller).
export function settle(view: ZoomView, stage: Stage): ZoomView {
  if (view === 'fit' || view.level <= fitLevel(stage)) return 'fit';
  const level = Math.min(view.level, MAX_ZOOM);
  const shown = shownSize(stage, level);
  const box = largestBox(stage);
  return {
    level,
    centre: {
      x: clampAxis(view.centre.x, box.width, shown.width),
      y: clampAxis(view.centre.y, box.height, shown.height),
    },
  };
}

// The point of the picture (0 to 1) under an anchor.
function pictureAt(view: ZoomView, stage: Stage, { figure, offset }: Anchor): Point {
  if (view === 'fit') {
    const { fitted } = stage.figures[figure] ?? stage.figures[0];
    return { x: CENTRE.x + offset.x / fitted.width, y: CENTRE.y + offset.y / fitted.height };
  }
  const shown = shownSize(stage, view.level);
  return { x: view.centre.x + offset.x / shown.width, y: view.centre.y + offset.y / shown.height };
}

// Zooms to a level so that the point under the anchor stays where it is (the boxes' centre without an anchor).
export function zoomTo(view: ZoomView, stage: Stage, level: number, anchor: Anchor = NO_ANCHOR): ZoomView {
  const kept = pictureAt(view, stage, anchor);
  const shown = shownSize(stage, Math.min(level, MAX_ZOOM));
  const centre = { x: kept.x - anchor.offset.x / shown.width, y: kept.y - anchor.offset.y / shown.height };
  return settle({ level, centre }, stage);
}

// Moves the picture on screen by `delta` CSS pixels, as a drag does; a fitted picture stays.
export function panBy(view: ZoomView, stage: Stage, delta: Point): ZoomView {
  if (view === 'fit') return view;
  const shown = shownSize(stage, view.level);
  return settle(
    {
      level: view.level,
      centre: { x: view.centre.x - delta.x / shown.width, y: view.centre.y - delta.y / shown.height },
    },
    stage,
  );
}

// The transform that shows a figure's part of a zoomed view: its image element, fitted and centred in the box,
// scaled to the picture's shown size and moved so that the view's centre lies at the box's centre. An image with
// fewer pixels than the original (a resized result) is stretched to the same size, so both figures show the same
// region. The picture's corner is then moved by less than half a device pixel onto a whole device pixel of the
// box: at 100 % and above every image pixel then starts on a device pixel, where a corner half-way between two
// would leave each engine's rounding to pick, box by box, which pixel to draw. Scaling about the image's corner,
// not its centre, keeps a web view's rounding of the fitted size (WebKit rounds it to whole pixels for the
// transform's origin) from growing with the zoom. Null when fitted: the image keeps its own layout.
export function figureTransform(view: ZoomView, stage: Stage, figure: number): FigureTransform | null {
  const layout = stage.figures[figure];
  if (view === 'fit' || !layout) return null;
  const shown = shownSize(stage, view.level);
  const { pixelRatio } = stage;
  const onWholePixel = (offset: number) => Math.round(offset * pixelRatio) / pixelRatio;
  // The picture's corner and the fitted image's corner, both from the box's corner.
  const corner = {
    x: onWholePixel(layout.box.width / 2 - view.centre.x * shown.width),
    y: onWholePixel(layout.box.height / 2 - view.centre.y * shown.height),
  };
  const fitted = { x: (layout.box.width - layout.fitted.width) / 2, y: (layout.box.height - layout.fitted.height) / 2 };
  return {
    translate: { x: corner.x - fitted.x, y: corner.y - fitted.y },
    scale: { x: shown.width / layout.fitted.width, y: shown.height / layout.fitted.height },
    pixelScale: (shown.width * pixelRatio) / layout.pixels.width,
  };
}
