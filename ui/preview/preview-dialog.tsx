import { X } from 'lucide';
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { Catalog } from '../i18n/catalog';
import { moveFocus } from '../studio/focus-move';
import type { QueueItem } from '../studio/state';
import { Icon } from '../widgets/icon';
import { dimensionText, SizeLabel } from '../widgets/size-label';
import { usePreviewZoom, type PreviewZoom } from './use-preview-zoom';
import { ZOOM_HELP_ID, ZoomBox } from './zoom-box';
import { ZoomControls } from './zoom-controls';
import { onZoomKey } from './zoom-gestures';

interface PreviewDialogProps {
  readonly item: QueueItem;
  readonly catalog: Catalog;
  readonly onClose: () => void;
}

// The selected item enlarged, beside its result when it has one. It opens itself modally when it appears and
// closes when it goes; every way of closing (its button, Escape) ends in the dialog's close event, which is the
// one place that calls the close action. Original and result zoom and pan together; the view starts at fit
// whenever the dialog opens or shows other images.
export function PreviewDialog({ item, catalog, onClose }: PreviewDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    element.showModal();
    // Web views differ in what showModal focuses; the close button is where focus belongs.
    if (closeButton.current) moveFocus(closeButton.current);
    return () => {
      if (element.open) element.close();
    };
  }, []);
  const { result } = item;
  const figures: FigureContent[] = [
    { caption: catalog.original, size: item, bytes: item.file, alt: catalog.originalImage },
  ];
  if (result)
    figures.push({ caption: catalog.converted, size: result, bytes: result.blob, alt: catalog.convertedImage });
  const zoom = usePreviewZoom([item.id, item.file, result?.blob], figures.length);
  return (
    <dialog
      ref={dialog}
      class="preview"
      aria-labelledby="preview-title"
      onClose={onClose}
      onKeyDown={(event) => onZoomKey(zoom.actions, event)}
    >
      <div class="preview-header flex items-center justify-between gap-3">
        <div class="min-w-0">
          <h2 id="preview-title">{catalog.preview}</h2>
          <p class="preview-name truncate" title={item.file.name}>
            {item.file.name}
          </p>
        </div>
        <ZoomControls zoom={zoom} catalog={catalog} />
        <button
          ref={closeButton}
          type="button"
          class="icon-button"
          aria-label={catalog.closePreview}
          onClick={() => dialog.current?.close()}
        >
          <Icon icon={X} size={20} />
        </button>
      </div>
      <p id={ZOOM_HELP_ID} class="sr-only">
        {catalog.zoomHelp}
      </p>
      <div class={result ? 'preview-grid comparison' : 'preview-grid'}>
        {figures.map((figure, index) => (
          <PreviewFigure key={index} figure={index} {...figure} catalog={catalog} zoom={zoom} />
        ))}
      </div>
    </dialog>
  );
}

// What one figure shows: the original or the result.
interface FigureContent {
  readonly caption: string;
  readonly size: { readonly width: number; readonly height: number };
  readonly bytes: Blob;
  readonly alt: string;
}

interface PreviewFigureProps extends FigureContent {
  readonly figure: number;
  readonly catalog: Catalog;
  readonly zoom: PreviewZoom;
}

function PreviewFigure({ figure, caption, size, bytes, alt, catalog, zoom }: PreviewFigureProps) {
  return (
    <figure>
      <figcaption>
        <span>{caption}</span>{' '}
        <span class="preview-detail">
          {dimensionText(size)} · <SizeLabel bytes={bytes.size} catalog={catalog} />
        </span>
      </figcaption>
      <ZoomBox figure={figure} bytes={bytes} alt={alt} label={caption} pixels={size} zoom={zoom} />
    </figure>
  );
}
