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
  // Shown as unavailable but still focusable: a disabled button would drop the focus of the press that made it so.
  readonly unavailable?: boolean;
  readonly onClick: (event: MouseEvent & { currentTarget: HTMLButtonElement }) => void;
}

// A plain button that shows only an icon, so its name comes from aria-label.
export function IconButton(props: IconButtonProps) {
  const { icon, size, label, tooltip, class: className = 'icon-button', disabled, unavailable, onClick } = props;
  return (
    <button
      type="button"
      class={className}
      title={tooltip}
      aria-label={label}
      disabled={disabled}
      aria-disabled={unavailable || undefined}
      onClick={onClick}
    >
      <Icon icon={icon} size={size} />
    </button>
  );
}
