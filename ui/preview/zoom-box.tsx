import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ImageView } from '../widgets/image-view';
import type { PreviewZoom } from './use-preview-zoom';
import { useZoomGestures } from './zoom-gestures';
import type { FigureTransform, Size } from './zoom-view';

export const ZOOM_HELP_ID = 'zoom-help';

// From one device pixel per image pixel on, pixels are drawn as squares, not blurred into each other; the margin
// keeps 100 % itself on this side of rounding.
const SQUARE_PIXELS_FROM = 1 - 1e-9;

interface ZoomBoxProps {
  readonly figure: number;
  readonly bytes: Blob;
  readonly alt: string;
  // The figure's caption, which names the box for assistive technology.
  readonly label: string;
  readonly pixels: Size;
  readonly zoom: PreviewZoom;
}

function transformText({ translate, scale }: FigureTransform): string {
  return `translate(${translate.x}px, ${translate.y}px) scale(${scale.x}, ${scale.y})`;
}

// The image box of one figure: its image laid out fitted whole, and moved and scaled by the shared view through
// one transform. It measures itself and its image for the view, and takes the pointer and the arrow keys.
export function ZoomBox({ figure, bytes, alt, label, pixels, zoom }: ZoomBoxProps) {
  const box = useRef<HTMLDivElement>(null);
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  const { measure } = zoom.actions;
  const { width, height } = pixels;
  useLayoutEffect(() => {
    const element = box.current;
    if (!element || !image) return;
    // Content boxes, which transforms do not change, in fractional CSS pixels.
    const sizes = new Map<Element, Size>();
    const observer = new ResizeObserver((entries) => {
      for (const { target, contentRect } of entries)
        sizes.set(target, { width: contentRect.width, height: contentRect.height });
      const inside = sizes.get(element);
      const fitted = sizes.get(image);
      const loaded = inside && fitted && fitted.width > 0 && fitted.height > 0;
      measure(figure, loaded ? { box: inside, fitted, pixels: { width, height } } : undefined);
    });
    observer.observe(element);
    observer.observe(image);
    return () => {
      observer.disconnect();
      measure(figure, undefined);
    };
  }, [image, figure, width, height, measure]);
  const gestures = useZoomGestures(zoom.actions, figure, zoom.zoomed);
  const transform = zoom.transform(figure);
  const classes = ['preview-image checker'];
  if (zoom.zoomed) classes.push('zoomed');
  if (transform && transform.pixelScale >= SQUARE_PIXELS_FROM) classes.push('square-pixels');
  return (
    <div
      ref={box}
      class={classes.join(' ')}
      role="group"
      aria-label={label}
      aria-describedby={ZOOM_HELP_ID}
      tabIndex={0}
      style={transform ? { '--zoom': transformText(transform) } : undefined}
      {...gestures}
    >
      <ImageView bytes={bytes} alt={alt} imageRef={setImage} />
    </div>
  );
}
