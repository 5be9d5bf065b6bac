import type { IconNode } from 'lucide';
import { Icon } from '../widgets/icon';

export function PanelTitle({
  icon,
  size,
  title,
}: {
  readonly icon: IconNode;
  readonly size: number;
  readonly title: string;
}) {
  return (
    <div class="panel-title flex items-center">
      <span class="panel-icon" aria-hidden="true">
        <Icon icon={icon} size={size} />
      </span>
      <h2>{title}</h2>
    </div>
  );
}
