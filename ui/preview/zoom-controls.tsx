import { Scan, ZoomIn, ZoomOut, type IconNode } from 'lucide';
import type { Catalog } from '../i18n/catalog';
import { IconButton } from '../widgets/icon-button';
import type { PreviewZoom } from './use-preview-zoom';
import { shownLevel } from './zoom-levels';

// The dialog's zoom buttons around the current level. The level is announced politely as it changes; it appears
// once the original has been laid out, so opening the dialog announces nothing of its own.
export function ZoomControls({ zoom, catalog }: { readonly zoom: PreviewZoom; readonly catalog: Catalog }) {
  const { level, zoomed, atLargest, actions } = zoom;
  const percent = level === null ? '' : catalog.percent(shownLevel(level));
  // Each button's tooltip names its key.
  const button = (icon: IconNode, label: string, key: string, unavailable: boolean, press: () => void) => (
    <IconButton
      icon={icon}
      size={18}
      label={label}
      tooltip={catalog.keyHint(label, key)}
      unavailable={unavailable}
      onClick={press}
    />
  );
  return (
    <div class="zoom-controls flex items-center">
      {button(ZoomOut, catalog.zoomOut, '-', !zoomed, () => actions.step('out'))}
      <span class="zoom-level" aria-hidden="true">
        {percent}
      </span>
      {button(ZoomIn, catalog.zoomIn, '+', level === null || atLargest, () => actions.step('in'))}
      {button(Scan, catalog.zoomFit, '0', !zoomed, () => actions.fit())}
      {percent && (
        <span class="sr-only" aria-live="polite">
          {catalog.zoomLevel(percent)}
        </span>
      )}
    </div>
  );
}
