import { describe, expect, it } from 'vitest';
import { currentView, initialZoomState, stageOf, zoomReducer, type ZoomAction, type ZoomState } from './zoom-state';
import { zoomTo, type FigureLayout } from './zoom-view';

const ORIGINAL: FigureLayout = { box: { width: 400, height: 300 }, fitted: { width: 400, height: 300 }, pixels: { width: 4000, height: 3000 } };
const RESULT: FigureLayout = { ...ORIGINAL, pixels: { width: 2000, height: 1500 } };
const FILE = new Blob(['original']);
const FIRST_RESULT = new Blob(['result']);
const SECOND_RESULT = new Blob(['result']);

const toActualPixels = (source: readonly unknown[]): ZoomAction => ({
  kind: 'change',
  source,
  change: (view, stage) => zoomTo(view, stage, 1),
});

function run(...actions: ZoomAction[]): ZoomState {
  return actions.reduce(zoomReducer, initialZoomState(1));
}

describe('the zoom of the dialog', () => {
  it('does nothing before the original is laid out', () => {
    const state = run({ kind: 'measure', figure: 1, layout: RESULT }, toActualPixels([1, FILE]));
    expect(stageOf(state)).toBeNull();
    expect(currentView(state, [1, FILE])).toBe('fit');
  });

  it('zooms the figures laid out so far, up to the first that is not', () => {
    const state = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, { kind: 'measure', figure: 2, layout: RESULT });
    expect(stageOf(state)?.figures).toEqual([ORIGINAL]);
    expect(stageOf(zoomReducer(state, { kind: 'measure', figure: 1, layout: RESULT }))?.figures).toEqual([ORIGINAL, RESULT, RESULT]);
  });

  it('keeps its view while the images stay and starts at fit for other ones', () => {
    const source = [1, FILE, FIRST_RESULT];
    const zoomed = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, toActualPixels(source));
    expect(currentView(zoomed, [1, FILE, FIRST_RESULT])).toEqual({ level: 1, centre: { x: 0.5, y: 0.5 } });
    for (const other of [[1, FILE, SECOND_RESULT], [1, FILE, undefined], [2, FILE, FIRST_RESULT]]) {
      expect(currentView(zoomed, other)).toBe('fit');
    }
    // A result appearing beside the same file is other images too.
    const withoutResult = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, toActualPixels([1, FILE]));
    expect(currentView(withoutResult, [1, FILE, FIRST_RESULT])).toBe('fit');
    // A change for other images starts from fit, not from the view kept for the earlier ones.
    const panned = zoomReducer(zoomed, { kind: 'change', source: [2, FILE], change: (view) => view });
    expect(currentView(panned, [2, FILE])).toBe('fit');
  });

  it('measures against the current scale factor of the window', () => {
    const state = run({ kind: 'measure', figure: 0, layout: ORIGINAL }, { kind: 'pixelRatio', pixelRatio: 2 });
    expect(stageOf(state)?.pixelRatio).toBe(2);
    // The same ratio again is the same state: the dialog is not drawn again for it.
    expect(zoomReducer(state, { kind: 'pixelRatio', pixelRatio: 2 })).toBe(state);
  });
});
