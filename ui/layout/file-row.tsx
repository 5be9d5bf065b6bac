import { ArrowDownToLine, ArrowRight, X } from 'lucide';
import type { ImageFormat } from '../../pipeline/formats';
import type { Catalog } from '../i18n/catalog';
import { renderText } from '../i18n/deferred-text';
import { FORMAT_LABELS } from '../i18n/labels';
import type { StudioController } from '../studio/controller-api';
import type { QueueItem } from '../studio/state';
import { Icon } from '../widgets/icon';
import { IconButton } from '../widgets/icon-button';
import { ImageView } from '../widgets/image-view';
import { dimensionText, SizeLabel } from '../widgets/size-label';

interface FileRowProps {
  readonly item: QueueItem;
  readonly selected: boolean;
  readonly busy: boolean;
  readonly format: ImageFormat;
  readonly catalog: Catalog;
  readonly controller: StudioController;
}

// One queue item. Its first button is the thumbnail button, which the focus move after a removal looks for.
export function FileRow({ item, selected, busy, format, catalog, controller }: FileRowProps) {
  const { file, result, error } = item;
  return (
    <li class="file-row">
      <button
        type="button"
        class="thumbnail checker"
        aria-label={catalog.choosePreview(file.name)}
        aria-pressed={selected}
        onClick={() => controller.selectItem(item.id)}
      >
        <ImageView bytes={item.thumbnail} alt="" />
      </button>
      <div class="file-info">
        <p class="truncate file-name" title={file.name}>
          {file.name}
        </p>
        <p class="file-detail">
          {FORMAT_LABELS[item.format]} · {dimensionText(item)} · <SizeLabel bytes={file.size} catalog={catalog} />
        </p>
        {result && (
          <p class="file-result">
            <Icon icon={ArrowRight} size={13} />
            <span>
              {FORMAT_LABELS[format]} · {dimensionText(result)} ·{' '}
              <SizeLabel bytes={result.blob.size} catalog={catalog} />
            </span>
          </p>
        )}
        {error && <p class="row-error">{renderText(error, catalog)}</p>}
      </div>
      <div class="file-actions">
        {result && (
          <>
            <SizeBadge resultBytes={result.blob.size} fileBytes={file.size} catalog={catalog} />
            <IconButton
              icon={ArrowDownToLine}
              size={17}
              class="icon-button download-button"
              tooltip={catalog.downloadImage}
              label={catalog.download(result.name)}
              disabled={busy}
              onClick={() => void controller.saveResult(result)}
            />
          </>
        )}
        <IconButton
          icon={X}
          size={17}
          tooltip={catalog.removeImage}
          label={catalog.removeNamed(file.name)}
          disabled={busy}
          onClick={(event) => controller.removeItem(item.id, event.currentTarget)}
        />
      </div>
    </li>
  );
}

function SizeBadge({ resultBytes, fileBytes, catalog }: { resultBytes: number; fileBytes: number; catalog: Catalog }) {
  if (resultBytes > fileBytes) return <span class="size-badge larger">{catalog.larger}</span>;
  const text =
    resultBytes === fileBytes ? catalog.sameSize : catalog.smaller(catalog.percent(1 - resultBytes / fileBytes));
  return <span class="size-badge">{text}</span>;
}
