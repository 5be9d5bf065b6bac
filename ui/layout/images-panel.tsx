import { Image, Images } from 'lucide';
import type { ComponentChild } from 'preact';
import { QUEUE_CAPACITY } from '../studio/state';
import { Icon } from '../widgets/icon';
import { SizeLabel } from '../widgets/size-label';
import { DropZone } from './drop-zone';
import { FileRow } from './file-row';
import { NoticeRegion } from './notice-region';
import { PanelTitle } from './panel-title';
import type { ScreenProps } from './screen-props';

interface ImagesPanelProps extends ScreenProps {
  // The selected item's preview, or null for an empty queue.
  readonly preview: ComponentChild;
}

export function ImagesPanel(props: ImagesPanelProps) {
  const { preview, ...screen } = props;
  const { controller, state, derived } = screen;
  const { catalog, selectedItem } = derived;
  return (
    <section class="panel images-panel" aria-label={catalog.images}>
      <div class="panel-heading flex items-start justify-between gap-3">
        <PanelTitle icon={Images} size={20} title={catalog.yourImages} />
        <span class="count">
          {state.items.length} / {QUEUE_CAPACITY}
        </span>
      </div>
      <DropZone {...screen} />
      {preview ?? (
        <div class="workspace-empty">
          <Icon icon={Image} size={34} strokeWidth={1.5} />
          <strong>{catalog.empty}</strong>
          <span>{catalog.fileHelp}</span>
        </div>
      )}
      {state.items.length > 0 && (
        <div class="queue">
          <div class="queue-heading">
            <span>
              {catalog.imageCount(state.items.length)} · <SizeLabel bytes={derived.totalInputBytes} catalog={catalog} />
            </span>
            <button
              type="button"
              class="text-button"
              disabled={state.busy !== null}
              onClick={() => controller.clearQueue()}
            >
              {catalog.clear}
            </button>
          </div>
          <ul aria-label={catalog.queue}>
            {state.items.map((item) => (
              <FileRow
                key={item.id}
                item={item}
                selected={item.id === selectedItem?.id}
                busy={state.busy !== null}
                format={state.format}
                catalog={catalog}
                controller={controller}
              />
            ))}
          </ul>
        </div>
      )}
      <NoticeRegion state={state} derived={derived} />
    </section>
  );
}
