import type { IconNode } from 'lucide';
import { Icon } from './icon';

interface IconButtonProps {
  readonly icon: IconNode;
  readonly size: number;
  // The spoken name; the tooltip, when given, says what the button does in general.
  readonly label: string;
  readonly tooltip?: string;
  readonly class?: string;
  readonly disabled?: boolean;
  readonly onClick: (event: MouseEvent & { currentTarget: HTMLButtonElement }) => void;
}

// A plain button that shows only an icon, so its name comes from aria-label.
export function IconButton({ icon, size, label, tooltip, class: className = 'icon-button', disabled, onClick }: IconButtonProps) {
  return (
    <button type="button" class={className} title={tooltip} aria-label={label} disabled={disabled} onClick={onClick}>
      <Icon icon={icon} size={size} />
    </button>
  );
}
