import { Scan, ZoomIn, ZoomOut } from 'lucide';
import type { Catalog } from '../i18n/catalog';
import { IconButton } from '../layout/icon-button';
import type { PreviewZoom } from './use-preview-zoom';
import { shownLevel } from './zoom-levels';

// The dialog's zoom buttons around the current level. The level is announced politely as it changes; it appears
// once the original has been laid out, so opening the dialog announces nothing of its own.
export function ZoomControls({ zoom, catalog }: { readonly zoom: PreviewZoom; readonly catalog: Catalog }) {
  const { level, zoomed, atLargest, actions } = zoom;
  const percent = level === null ? '' : catalog.percent(shownLevel(level));
  return (
    <div class="zoom-controls flex items-center">
      <IconButton
        icon={ZoomOut}
        size={18}
        label={catalog.zoomOut}
        tooltip={catalog.keyHint(catalog.zoomOut, '-')}
        unavailable={!zoomed}
        onClick={() => actions.step('out')}
      />
      <span class="zoom-level" aria-hidden="true">
        {percent}
      </span>
      <IconButton
        icon={ZoomIn}
        size={18}
        label={catalog.zoomIn}
        tooltip={catalog.keyHint(catalog.zoomIn, '+')}
        unavailable={level === null || atLargest}
        onClick={() => actions.step('in')}
      />
      <IconButton
        icon={Scan}
        size={18}
        label={catalog.zoomFit}
        tooltip={catalog.keyHint(catalog.zoomFit, '0')}
        unavailable={!zoomed}
        onClick={() => actions.fit()}
      />
      {percent && (
        <span class="sr-only" aria-live="polite">
          {catalog.zoomLevel(percent)}
        </span>
      )}
    </div>
  );
}
