import { describe, expect, it } from 'vitest';
import {
  figureTransform,
  fitLevel,
  levelOf,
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
const ORIGINAL: FigureLayout = {
  box: { width: 450, height: 253.1 },
  fitted: { width: 450, height: 253.1 },
  pixels: { width: 5640, height: 3172 },
};
const RESIZED: FigureLayout = {
  box: { width: 450, height: 253.2 },
  fitted: { width: 450, height: 253.2 },
  pixels: { width: 1920, height: 1080 },
};
const PAIR: Stage = { figures: [ORIGINAL, RESIZED], pixelRatio: 1 };
// A result resized to 400 × 225, too small to fill its column: fitted, it is not enlarged but centred in its box.
const SMALL: FigureLayout = {
  box: { width: 450, height: 240 },
  fitted: { width: 400, height: 225 },
  pixels: { width: 400, height: 225 },
};
const WITH_SMALL: Stage = { figures: [ORIGINAL, SMALL], pixelRatio: 1 };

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

  it('is the level of a fitted view; a zoomed view has its own', () => {
    expect(levelOf('fit', PAIR)).toBeCloseTo(450 / 5640, 12);
    expect(levelOf({ level: 2, centre: { x: 0.5, y: 0.5 } }, PAIR)).toBe(2);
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
    ['from fit, in the original', PAIR, 'fit', 0, { x: 100, y: 50 }],
    ['from fit, in the resized result', PAIR, 'fit', 1, { x: -120, y: 30 }],
    ['from fit, in a small result centred in its box', WITH_SMALL, 'fit', 1, { x: -150, y: 80 }],
    ['from a zoomed view', PAIR, { level: 0.5, centre: { x: 0.4, y: 0.45 } }, 1, { x: 60, y: -80 }],
  ] as const)('keeps the point under the pointer in place, %s', (_, stage, from, figure, offset) => {
    const fitted = stage.figures[figure]?.fitted ?? { width: 0, height: 0 };
    const before: Point =
      from === 'fit'
        ? { x: 0.5 + offset.x / fitted.width, y: 0.5 + offset.y / fitted.height }
        : { x: from.centre.x + offset.x / (5640 * from.level), y: from.centre.y + offset.y / (3172 * from.level) };
    const view = zoomTo(from, stage, 1, { figure, offset });
    for (const shown of [0, 1]) expectWithinHalfPixel(onScreen(stage, view, shown, before), offset);
  });
});

describe('the region shown', () => {
  it.each([
    ['a resized result', PAIR, 5640 / 1920],
    ['a small result centred in its box', WITH_SMALL, 5640 / 400],
  ])('is the same in the original and in %s, at one device pixel per original pixel', (_, stage, resultScale) => {
    const view: ZoomView = { level: 1, centre: { x: 0.25, y: 0.6 } };
    const [original, result] = [0, 1].map((figure) => figureTransform(view, stage, figure));
    expect(original?.pixelScale).toBeCloseTo(1, 12);
    expect(result?.pixelScale).toBeCloseTo(resultScale, 12);
    // Both pictures are 5640 × 3172 CSS pixels on screen, and every point of them lies at the same place.
    expect((original?.scale.x ?? 0) * ORIGINAL.fitted.width).toBeCloseTo(5640, 9);
    expect((result?.scale.y ?? 0) * (stage.figures[1]?.fitted.height ?? 0)).toBeCloseTo(3172, 9);
    for (const point of [view.centre, { x: 0, y: 0 }, { x: 1, y: 1 }, { x: 0.31, y: 0.58 }]) {
      const exact = { x: (point.x - view.centre.x) * 5640, y: (point.y - view.centre.y) * 3172 };
      expectWithinHalfPixel(onScreen(stage, view, 0, point), exact);
      expectWithinHalfPixel(onScreen(stage, view, 1, point), exact);
    }
  });

  it.each([
    ['one device pixel per CSS pixel', 1],
    ['a window scaled by 2', 2],
    ['a window scaled by 1.25', 1.25],
  ])('starts the picture on a whole device pixel of each box, %s', (_, pixelRatio) => {
    // A centre that puts the exact corner between two device pixels of the boxes.
    const view: Zoomed = { level: 1, centre: { x: (225 + 0.25) / 5640, y: 0.4 } };
    for (const stage of [PAIR, WITH_SMALL].map((pair) => ({ ...pair, pixelRatio }))) {
      const exact = { x: -view.centre.x * (5640 / pixelRatio), y: -view.centre.y * (3172 / pixelRatio) };
      for (const figure of [0, 1]) {
        const box = stage.figures[figure]?.box ?? { width: 0, height: 0 };
        const corner = onScreen(stage, view, figure, { x: 0, y: 0 });
        const inBox = { x: (box.width / 2 + corner.x) * pixelRatio, y: (box.height / 2 + corner.y) * pixelRatio };
        expect(inBox.x).toBeCloseTo(Math.round(inBox.x), 9);
        expect(inBox.y).toBeCloseTo(Math.round(inBox.y), 9);
        expectWithinHalfPixel(corner, exact, pixelRatio);
      }
    }
  });

  it('counts device pixels: at 100 % in a window scaled by 2 the picture is half as many CSS pixels', () => {
    const scaled: Stage = { ...PAIR, pixelRatio: 2 };
    const view = zoomTo('fit', scaled, 1);
    expect((figureTransform(view, scaled, 0)?.scale.x ?? 0) * ORIGINAL.fitted.width).toBeCloseTo(2820, 9);
    expect((figureTransform(view, scaled, 0)?.scale.y ?? 0) * ORIGINAL.fitted.height).toBeCloseTo(1586, 9);
    expect(figureTransform(view, scaled, 0)?.pixelScale).toBeCloseTo(1, 12);
  });

  // The original's box is the taller, the result's the wider.
  const UNEVEN: Stage = { figures: [ORIGINAL, { ...RESIZED, box: { width: 470, height: 240 } }], pixelRatio: 1 };

  it.each([
    ['the left and top edges', { x: 0, y: -1 }, { x: 235 / 5640, y: 126.55 / 3172 }],
    ['the right and bottom edges', { x: 2, y: 0.99 }, { x: 1 - 235 / 5640, y: 1 - 126.55 / 3172 }],
    ['a point inside', { x: 0.3, y: 0.7 }, { x: 0.3, y: 0.7 }],
  ])('stays on the picture for the larger box at %s', (_, centre, settled) => {
    const view = zoomed(settle({ level: 1, centre }, UNEVEN));
    expect(view.centre.x).toBeCloseTo(settled.x, 12);
    expect(view.centre.y).toBeCloseTo(settled.y, 12);
  });

  it('is centred on an axis where the zoomed picture is still smaller than the box', () => {
    const panorama: Stage = {
      figures: [
        {
          box: { width: 450, height: 100 },
          fitted: { width: 450, height: 28.1 },
          pixels: { width: 8000, height: 500 },
        },
      ],
      pixelRatio: 1,
    };
    expect(settle({ level: 0.125, centre: { x: 0.6, y: 0.1 } }, panorama)).toEqual({
      level: 0.125,
      centre: { x: 0.6, y: 0.5 },
    });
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
