import { describe, expect, it } from 'vitest';
import { currentView, initialZoomState, stageOf, zoomReducer, type ZoomAction, type ZoomState } from './zoom-state';
import { zoomTo, type FigureLayout } from './zoom-view';

const ORIGINAL: FigureLayout = {
  box: { width: 400, height: 300 },
  fitted: { width: 400, height: 300 },
  pixels: { width: 4000, height: 3000 },
};
const RESULT: FigureLayout = { ...ORIGINAL, pixels: { width: 2000, height: 1500 } };
const FILE = new Blob(['original']);
const FIRST_RESULT = new Blob(['result']);
const SECOND_RESULT = new Blob(['result']);

const toActualPixels = (source: readonly unknown[], shown = 1): ZoomAction => ({
  kind: 'change',
  source,
  shown,
  change: (view, stage) => zoomTo(view, stage, 1),
});

function run(...actions: ZoomAction[]): ZoomState {
  return actions.reduce(zoomReducer, initialZoomState(1));
}

describe('the zoom of the dialog', () => {
  it('does nothing before the original is laid out', () => {
    const state = run({ kind: 'measure', figure: 1, layout: RESULT }, toActualPixels([1, FILE]));
    expect(stageOf(state, 1)).toBeNull();
    expect(currentView(state, [1, FILE], 1)).toBe('fit');
  });

  it('zooms only once every figure shown is laid out, so that no picture lags behind the level', () => {
    const source = [1, FILE, FIRST_RESULT];
    // The result's image is still loading: its figure is measured without a layout.
    const loading = run(
      { kind: 'measure', figure: 0, layout: ORIGINAL },
      { kind: 'measure', figure: 1, layout: undefined },
    );
    expect(stageOf(loading, 2)).toBeNull();
    const pressed = zoomReducer(loading, toActualPixels(source, 2));
    expect(currentView(pressed, source, 2)).toBe('fit');
    const loaded = zoomReducer(pressed, { kind: 'measure', figure: 1, layout: RESULT });
    expect(stageOf(loaded, 2)?.figures).toEqual([ORIGINAL, RESULT]);
    expect(currentView(zoomReducer(loaded, toActualPixels(source, 2)), source, 2)).toEqual({
      level: 1,
      centre: { x: 0.5, y: 0.5 },
    });
    // A figure laid out beyond those shown plays no part.
    expect(stageOf(loaded, 1)?.figures).toEqual([ORIGINAL]);
  });

  it('keeps its view while the images stay and starts at fit for other ones', () => {
    const source = [1, FILE, FIRST_RESULT];
    const zoomed = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, toActualPixels(source));
    expect(currentView(zoomed, [1, FILE, FIRST_RESULT], 1)).toEqual({ level: 1, centre: { x: 0.5, y: 0.5 } });
    for (const other of [
      [1, FILE, SECOND_RESULT],
      [1, FILE, undefined],
      [2, FILE, FIRST_RESULT],
    ]) {
      expect(currentView(zoomed, other, 1)).toBe('fit');
    }
    // A result appearing beside the same file is other images too.
    const withoutResult = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, toActualPixels([1, FILE]));
    expect(currentView(withoutResult, [1, FILE, FIRST_RESULT], 1)).toBe('fit');
    // A change for other images starts from fit, not from the view kept for the earlier ones.
    const panned = zoomReducer(zoomed, { kind: 'change', source: [2, FILE], shown: 1, change: (view) => view });
    expect(currentView(panned, [2, FILE], 1)).toBe('fit');
  });

  it('measures against the current scale factor of the window', () => {
    const state = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, { kind: 'pixelRatio', pixelRatio: 2 });
    expect(stageOf(state, 1)?.pixelRatio).toBe(2);
    // The same ratio again is the same state: the dialog is not drawn again for it.
    expect(zoomReducer(state, { kind: 'pixelRatio', pixelRatio: 2 })).toBe(state);
  });
});
