import { settle, type FigureLayout, type Stage, type ZoomView } from './zoom-view';

// What the dialog's zoom remembers: the view, the images it belongs to (a view of other images starts again at
// fit), and the layout it is measured against.
export interface ZoomState {
  readonly source: readonly unknown[];
  readonly view: ZoomView;
  readonly figures: readonly (FigureLayout | undefined)[];
  readonly pixelRatio: number;
}

export type ZoomAction =
  | { readonly kind: 'measure'; readonly figure: number; readonly layout: FigureLayout | undefined }
  | { readonly kind: 'pixelRatio'; readonly pixelRatio: number }
  | {
      readonly kind: 'change';
      readonly source: readonly unknown[];
      readonly shown: number;
      readonly change: (view: ZoomView, stage: Stage) => ZoomView;
    };

export function initialZoomState(pixelRatio: number): ZoomState {
  return { source: [], view: 'fit', figures: [], pixelRatio };
}

function sameSource(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => value === b[index]);
}

// The layout to zoom in, once each of the dialog's `shown` figures has been laid out. A figure whose image is still
// loading would stay fitted beside a level that claims otherwise, so until then there is nothing to zoom.
export function stageOf({ figures, pixelRatio }: ZoomState, shown: number): Stage | null {
  const laidOut = figures.slice(0, shown).filter((figure): figure is FigureLayout => figure !== undefined);
  const [original, ...others] = laidOut;
  return original && laidOut.length === shown ? { figures: [original, ...others], pixelRatio } : null;
}

// The view to show for these images: the one kept for them, as the layout now allows it, else fit.
export function currentView(state: ZoomState, source: readonly unknown[], shown: number): ZoomView {
  const stage = stageOf(state, shown);
  if (!stage || !sameSource(state.source, source)) return 'fit';
  return settle(state.view, stage);
}

export function zoomReducer(state: ZoomState, action: ZoomAction): ZoomState {
  switch (action.kind) {
    case 'measure': {
      const figures = [...state.figures];
      figures[action.figure] = action.layout;
      return { ...state, figures };
    }
    case 'pixelRatio':
      // The same state when nothing changed, so that the dialog is not drawn again for it.
      return action.pixelRatio === state.pixelRatio ? state : { ...state, pixelRatio: action.pixelRatio };
    case 'change': {
      const stage = stageOf(state, action.shown);
      if (!stage) return state;
      const view = action.change(currentView(state, action.source, action.shown), stage);
      return { ...state, source: action.source, view };
    }
  }
}
