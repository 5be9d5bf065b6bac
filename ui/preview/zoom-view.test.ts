import { describe, expect, it } from 'vitest';
import {
  figureTransform,
  fitLevel,
  panBy,
  settle,
  zoomTo,
  type FigureLayout,
  type Point,
  type Stage,
  type Zoomed,
  type ZoomView,
} from './zoom-view';

// A 5640 × 3172 photo fitted into a 450-pixel column (253.1 pixels high), beside its result resized to 1920 × 1080,
// which fits the same column a hair higher.
const ORIGINAL: FigureLayout = { box: { width: 450, height: 253.1 }, fitted: { width: 450, height: 253.1 }, pixels: { width: 5640, height: 3172 } };
const RESIZED: FigureLayout = { box: { width: 450, height: 253.2 }, fitted: { width: 450, height: 253.2 }, pixels: { width: 1920, height: 1080 } };
const PAIR: Stage = { figures: [ORIGINAL, RESIZED], pixelRatio: 1 };

// Places on screen agree within half a device pixel: each figure's picture is moved by less than that onto whole
// device pixels.
function expectWithinHalfPixel(actual: Point, expected: Point, pixelRatio = 1): void {
  expect(Math.abs(actual.x - expected.x)).toBeLessThanOrEqual(0.5 / pixelRatio + 1e-9);
  expect(Math.abs(actual.y - expected.y)).toBeLessThanOrEqual(0.5 / pixelRatio + 1e-9);
}

function zoomed(view: ZoomView): Zoomed {
  if (view === 'fit') throw new Error('expected a zoomed view');
  return view;
}

// Where a point of the picture (0 to 1) appears in a figure, relative to its box's centre, in CSS pixels.
function onScreen(stage: Stage, view: ZoomView, figure: number, point: Point): Point {
  const layout = stage.figures[figure];
  const transform = figureTransform(view, stage, figure);
  if (!layout || !transform) throw new Error('expected a zoomed figure');
  // The fitted image's corner lies half its size before the box's centre; the transform scales about it.
  return {
    x: -layout.fitted.width / 2 + transform.translate.x + transform.scale.x * point.x * layout.fitted.width,
    y: -layout.fitted.height / 2 + transform.translate.y + transform.scale.y * point.y * layout.fitted.height,
  };
}

describe('fit', () => {
  it.each([
    ['one device pixel per CSS pixel', 1, 450 / 5640],
    ['a window scaled by 2', 2, 900 / 5640],
  ])('is the fitted width in device pixels over the image width, %s', (_, pixelRatio, level) => {
    expect(fitLevel({ figures: [ORIGINAL], pixelRatio })).toBeCloseTo(level, 12);
  });

  it('is what zooming to or below it gives, and what a fitted view stays when panned', () => {
    expect(zoomTo('fit', PAIR, 450 / 5640)).toBe('fit');
    expect(zoomTo({ level: 2, centre: { x: 0.2, y: 0.7 } }, PAIR, 0.01)).toBe('fit');
    expect(panBy('fit', PAIR, { x: 40, y: 40 })).toBe('fit');
    expect(figureTransform('fit', PAIR, 0)).toBeNull();
  });

  it('takes the place of a zoomed level that a larger box has overtaken', () => {
    const wider: Stage = { figures: [{ ...ORIGINAL, fitted: { width: 900, height: 506.2 } }], pixelRatio: 1 };
    expect(settle({ level: 0.12, centre: { x: 0.5, y: 0.5 } }, wider)).toBe('fit');
  });
});

describe('zooming', () => {
  it('keeps the centre of the boxes where no pointer says otherwise', () => {
    expect(zoomTo('fit', PAIR, 1)).toEqual({ level: 1, centre: { x: 0.5, y: 0.5 } });
    expect(zoomTo({ level: 1, centre: { x: 0.3, y: 0.6 } }, PAIR, 2)).toEqual({ level: 2, centre: { x: 0.3, y: 0.6 } });
  });

  it('goes no further than 800 %', () => {
    expect(zoomed(zoomTo('fit', PAIR, 50)).level).toBe(8);
  });

  it.each([
    ['from fit, in the original', 'fit', 0, { x: 100, y: 50 }],
    ['from fit, in the resized result', 'fit', 1, { x: -120, y: 30 }],
    ['from a zoomed view', { level: 0.5, centre: { x: 0.4, y: 0.45 } }, 1, { x: 60, y: -80 }],
  ] as const)('keeps the point under the pointer in place, %s', (_, from, figure, offset) => {
    const before: Point =
      from === 'fit'
        ? {
            x: 0.5 + offset.x / (PAIR.figures[figure]?.fitted.width ?? 0),
            y: 0.5 + offset.y / (PAIR.figures[figure]?.fitted.height ?? 0),
          }
        : { x: from.centre.x + offset.x / (5640 * from.level), y: from.centre.y + offset.y / (3172 * from.level) };
    const view = zoomTo(from, PAIR, 1, { figure, offset });
    for (const shown of [0, 1]) expectWithinHalfPixel(onScreen(PAIR, view, shown, before), offset);
  });
});

describe('the region shown', () => {
  it('is the same in the original and in a resized result, at one device pixel per original pixel', () => {
    const view: ZoomView = { level: 1, centre: { x: 0.25, y: 0.6 } };
    const original = figureTransform(view, PAIR, 0);
    const result = figureTransform(view, PAIR, 1);
    expect(original?.pixelScale).toBeCloseTo(1, 12);
    expect(result?.pixelScale).toBeCloseTo(5640 / 1920, 12);
    // Both pictures are 5640 × 3172 CSS pixels on screen, and every point of them lies at the same place.
    expect((original?.scale.x ?? 0) * ORIGINAL.fitted.width).toBeCloseTo(5640, 9);
    expect((result?.scale.y ?? 0) * RESIZED.fitted.height).toBeCloseTo(3172, 9);
    for (const point of [view.centre, { x: 0, y: 0 }, { x: 1, y: 1 }, { x: 0.31, y: 0.58 }]) {
      const exact = { x: (point.x - view.centre.x) * 5640, y: (point.y - view.centre.y) * 3172 };
      expectWithinHalfPixel(onScreen(PAIR, view, 0, point), exact);
      expectWithinHalfPixel(onScreen(PAIR, view, 1, point), exact);
    }
  });

  it.each([
    ['one device pixel per CSS pixel', 1],
    ['a window scaled by 2', 2],
    ['a window scaled by 1.25', 1.25],
  ])('starts the picture on a whole device pixel of each box, %s', (_, pixelRatio) => {
    const stage: Stage = { ...PAIR, pixelRatio };
    // A centre that puts the exact corner between two device pixels of the boxes.
    const view: ZoomView = { level: 1, centre: { x: (225 + 0.25) / 5640, y: 0.4 } };
    for (const figure of [0, 1]) {
      const box = stage.figures[figure]?.box ?? { width: 0, height: 0 };
      const corner = onScreen(stage, view, figure, { x: 0, y: 0 });
      const inBox = { x: (box.width / 2 + corner.x) * pixelRatio, y: (box.height / 2 + corner.y) * pixelRatio };
      expect(inBox.x).toBeCloseTo(Math.round(inBox.x), 9);
      expect(inBox.y).toBeCloseTo(Math.round(inBox.y), 9);
    }
  });

  it('counts device pixels: at 100 % in a window scaled by 2 the picture is half as many CSS pixels', () => {
    const scaled: Stage = { ...PAIR, pixelRatio: 2 };
    const view = zoomTo('fit', scaled, 1);
    expect((figureTransform(view, scaled, 0)?.scale.x ?? 0) * ORIGINAL.fitted.width).toBeCloseTo(2820, 9);
    expect(figureTransform(view, scaled, 0)?.pixelScale).toBeCloseTo(1, 12);
  });

  it.each([
    ['the left and top edges', { x: 0, y: -1 }, { x: 225 / 5640, y: 126.6 / 3172 }],
    ['the right and bottom edges', { x: 2, y: 0.99 }, { x: 1 - 225 / 5640, y: 1 - 126.6 / 3172 }],
    ['a point inside', { x: 0.3, y: 0.7 }, { x: 0.3, y: 0.7 }],
  ])('stays on the picture for the larger box at %s', (_, centre, settled) => {
    const view = zoomed(settle({ level: 1, centre }, PAIR));
    expect(view.centre.x).toBeCloseTo(settled.x, 12);
    expect(view.centre.y).toBeCloseTo(settled.y, 12);
  });

  it('is centred on an axis where the zoomed picture is still smaller than the box', () => {
    const panorama: Stage = {
      figures: [{ box: { width: 450, height: 100 }, fitted: { width: 450, height: 28.1 }, pixels: { width: 8000, height: 500 } }],
      pixelRatio: 1,
    };
    expect(settle({ level: 0.125, centre: { x: 0.6, y: 0.1 } }, panorama)).toEqual({ level: 0.125, centre: { x: 0.6, y: 0.5 } });
  });
});

describe('panning', () => {
  it('moves the picture with the drag in both figures, and stops at its edges', () => {
    const start: ZoomView = { level: 2, centre: { x: 0.5, y: 0.5 } };
    const moved = panBy(start, PAIR, { x: -112.8, y: 63.44 });
    expect(zoomed(moved).centre.x).toBeCloseTo(0.5 + 112.8 / 11280, 12);
    expect(zoomed(moved).centre.y).toBeCloseTo(0.5 - 63.44 / 6344, 12);
    const far = zoomed(panBy(start, PAIR, { x: 1e6, y: -1e6 }));
    expect(far.centre.x).toBeCloseTo(225 / 11280, 12);
    expect(far.centre.y).toBeCloseTo(1 - 126.6 / 6344, 12);
  });
});
