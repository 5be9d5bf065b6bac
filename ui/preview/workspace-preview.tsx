import { ChevronsLeftRight, Maximize2 } from 'lucide';
import { useState } from 'preact/hooks';
import type { ImageFormat } from '../../pipeline/formats';
import type { Catalog } from '../i18n/catalog';
import { FORMAT_LABELS } from '../i18n/labels';
import type { QueueItem } from '../studio/state';
import { Icon } from '../widgets/icon';
import { IconButton } from '../widgets/icon-button';
import { ImageView } from '../widgets/image-view';

interface WorkspacePreviewProps {
  readonly item: QueueItem;
  readonly format: ImageFormat;
  readonly catalog: Catalog;
  readonly onExpand: () => void;
}

const START_SPLIT = 50;

// The selected item, with its result behind a split that an invisible full-width range input moves. The screen
// keys this component by item id, so the split starts again at 50 for every other item but survives results
// arriving or going for the same one.
export function WorkspacePreview({ item, format, catalog, onExpand }: WorkspacePreviewProps) {
  const [split, setSplit] = useState(START_SPLIT);
  const { result } = item;
  return (
    <section class="workspace-preview checker" aria-label={catalog.workspacePreview} style={{ '--split': `${split}%` }}>
      <div class="workspace-layer checker">
        <ImageView bytes={item.file} alt={catalog.originalImage} />
      </div>
      {result && (
        <>
          <div class="workspace-layer output-layer checker">
            <ImageView bytes={result.blob} alt={catalog.convertedImage} />
          </div>
          <div class="split-line" aria-hidden="true">
            <span class="split-handle">
              <Icon icon={ChevronsLeftRight} size={19} />
            </span>
          </div>
          <input
            class="comparison-range"
            type="range"
            min={0}
            max={100}
            step={1}
            value={split}
            aria-label={catalog.comparison}
            aria-valuetext={catalog.comparisonValue(catalog.percent(split / 100))}
            onInput={(event) => setSplit(Number(event.currentTarget.value))}
          />
          <span class="preview-tag output-tag">{FORMAT_LABELS[format]}</span>
        </>
      )}
      <span class="preview-tag source-tag">{catalog.original}</span>
      <IconButton
        icon={Maximize2}
        size={15}
        class="preview-expand icon-button"
        tooltip={catalog.expandPreview}
        label={catalog.expandPreview}
        onClick={onExpand}
      />
    </section>
  );
}
