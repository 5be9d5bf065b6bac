import { useEffect, useMemo, useReducer, useRef } from 'preact/hooks';
import { ACTUAL_PIXELS, MAX_ZOOM, nextZoomStop } from './zoom-levels';
import { currentView, initialZoomState, stageOf, zoomReducer, type ZoomAction } from './zoom-state';
import {
  figureTransform,
  levelOf,
  panBy,
  zoomTo,
  type Anchor,
  type FigureLayout,
  type FigureTransform,
  type Point,
  type Stage,
  type ZoomView,
} from './zoom-view';

export interface ZoomActions {
  step(direction: 'in' | 'out'): void;
  actualPixels(): void;
  fit(): void;
  // Multiplies the level, keeping the point under the anchor in place (wheel and pinch).
  zoomBy(factor: number, anchor: Anchor): void;
  panBy(delta: Point): void;
  measure(figure: number, layout: FigureLayout | undefined): void;
}

export interface PreviewZoom {
  // The level shown (fit's own while fitted); null until the original has been laid out.
  readonly level: number | null;
  readonly zoomed: boolean;
  readonly atLargest: boolean;
  transform(figure: number): FigureTransform | null;
  readonly actions: ZoomActions;
}

// The dialog's zoom and pan, shared by its `figures` figures. `source` names the images shown: when any of them
// changes (another item, a new result) the view starts again at fit.
export function usePreviewZoom(source: readonly unknown[], figures: number): PreviewZoom {
  const [state, dispatch] = useReducer(zoomReducer, window.devicePixelRatio, initialZoomState);
  const shown = useRef({ source, figures });
  shown.current = { source, figures };
  useFollowPixelRatio(dispatch);
  const actions = useMemo<ZoomActions>(() => {
    const change = (to: (view: ZoomView, stage: Stage) => ZoomView) =>
      dispatch({ kind: 'change', source: shown.current.source, shown: shown.current.figures, change: to });
    return {
      step: (direction) => change((view, stage) => zoomTo(view, stage, nextZoomStop(levelOf(view, stage), direction))),
      actualPixels: () => change((view, stage) => zoomTo(view, stage, ACTUAL_PIXELS)),
      fit: () => change(() => 'fit'),
      zoomBy: (factor, anchor) => change((view, stage) => zoomTo(view, stage, levelOf(view, stage) * factor, anchor)),
      panBy: (delta) => change((view, stage) => panBy(view, stage, delta)),
      measure: (figure, layout) => dispatch({ kind: 'measure', figure, layout }),
    };
  }, []);
  const stage = stageOf(state, figures);
  const view = currentView(state, source, figures);
  return {
    level: stage && levelOf(view, stage),
    zoomed: view !== 'fit',
    atLargest: view !== 'fit' && view.level >= MAX_ZOOM,
    transform: (figure) => stage && figureTransform(view, stage, figure),
    actions,
  };
}

// Device pixels per CSS pixel change when the window moves to another screen or the page is zoomed; the query
// for the current ratio reports the change.
function useFollowPixelRatio(dispatch: (action: ZoomAction) => void): void {
  useEffect(() => {
    let query: MediaQueryList | undefined;
    const follow = () => {
      query?.removeEventListener('change', follow);
      dispatch({ kind: 'pixelRatio', pixelRatio: window.devicePixelRatio });
      query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
      query.addEventListener('change', follow);
    };
    follow();
    return () => query?.removeEventListener('change', follow);
  }, [dispatch]);
}
