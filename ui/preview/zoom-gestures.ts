import { useMemo, useRef } from 'preact/hooks';
import type { ZoomActions } from './use-preview-zoom';
import { wheelZoomFactor } from './zoom-levels';
import type { Point } from './zoom-view';

type BoxEvent<E extends Event> = E & { readonly currentTarget: HTMLElement };

// An arrow key moves the view by an eighth of the box.
const ARROW_STEP = 1 / 8;
const ARROWS: Readonly<Record<string, Point>> = {
  ArrowLeft: { x: 1, y: 0 },
  ArrowRight: { x: -1, y: 0 },
  ArrowUp: { x: 0, y: 1 },
  ArrowDown: { x: 0, y: -1 },
};

function offsetFromCentre(box: HTMLElement, clientX: number, clientY: number): Point {
  const bounds = box.getBoundingClientRect();
  return { x: clientX - (bounds.left + bounds.width / 2), y: clientY - (bounds.top + bounds.height / 2) };
}

function distance(a: Point, b: Point): number {
  return Math.hypot(a.x - b.x, a.y - b.y);
}

function midpoint(a: Point, b: Point): Point {
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

// The pointer, wheel and arrow-key handlers of one image box. One pointer (mouse, pen or finger) drags the view;
// two fingers pinch it, zooming about their midpoint as it moves.
export function useZoomGestures(actions: ZoomActions, figure: number, zoomed: boolean) {
  const pointers = useRef(new Map<number, Point>());
  const handlers = useMemo(
    () => ({
      onPointerDown(event: BoxEvent<PointerEvent>) {
        if (event.pointerType === 'mouse' && event.button !== 0) return;
        event.currentTarget.setPointerCapture(event.pointerId);
        pointers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
      },
      onPointerMove(event: BoxEvent<PointerEvent>) {
        const down = pointers.current;
        const before = down.get(event.pointerId);
        if (!before) return;
        const after = { x: event.clientX, y: event.clientY };
        const other = [...down].find(([id]) => id !== event.pointerId)?.[1];
        down.set(event.pointerId, after);
        if (!other) {
          actions.panBy({ x: after.x - before.x, y: after.y - before.y });
          return;
        }
        const [from, to] = [midpoint(before, other), midpoint(after, other)];
        actions.panBy({ x: to.x - from.x, y: to.y - from.y });
        const anchor = { figure, offset: offsetFromCentre(event.currentTarget, to.x, to.y) };
        actions.zoomBy(distance(after, other) / Math.max(1, distance(before, other)), anchor);
      },
      onPointerUp(event: BoxEvent<PointerEvent>) {
        pointers.current.delete(event.pointerId);
      },
      onPointerCancel(event: BoxEvent<PointerEvent>) {
        pointers.current.delete(event.pointerId);
      },
      onWheel(event: BoxEvent<WheelEvent>) {
        event.preventDefault();
        const anchor = { figure, offset: offsetFromCentre(event.currentTarget, event.clientX, event.clientY) };
        actions.zoomBy(wheelZoomFactor(event.deltaY, event.deltaMode, event.ctrlKey), anchor);
      },
      // The image would otherwise be dragged out as a file.
      onDragStart(event: DragEvent) {
        event.preventDefault();
      },
    }),
    [actions, figure],
  );
  const onKeyDown = (event: BoxEvent<KeyboardEvent>) => {
    const direction = ARROWS[event.key];
    if (!direction || !zoomed || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const box = event.currentTarget;
    actions.panBy({ x: direction.x * box.clientWidth * ARROW_STEP, y: direction.y * box.clientHeight * ARROW_STEP });
  };
  return { ...handlers, onKeyDown };
}

// The zoom keys, anywhere in the open dialog: + (or =, its unshifted key on many layouts) and - step, 0 fits and
// 1 shows actual pixels.
const ZOOM_KEYS: Readonly<Record<string, (actions: ZoomActions) => void>> = {
  '+': (actions) => actions.step('in'),
  '=': (actions) => actions.step('in'),
  '-': (actions) => actions.step('out'),
  '0': (actions) => actions.fit(),
  '1': (actions) => actions.actualPixels(),
};

export function onZoomKey(actions: ZoomActions, event: KeyboardEvent): void {
  const action = ZOOM_KEYS[event.key];
  if (!action || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  action(actions);
}
