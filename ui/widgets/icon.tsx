import type { IconNode } from 'lucide';
import { h } from 'preact';

interface IconProps {
  readonly icon: IconNode;
  readonly size: number;
  readonly strokeWidth?: number;
  readonly class?: string;
}

// A line icon of the lucide set: a 24-unit grid stroked in the current text colour. Icons are decorative, so
// assistive technology skips them; a button that shows only an icon carries its own aria-label.
export function Icon({ icon, size, strokeWidth = 2, class: className }: IconProps) {
  return (
    <svg
      class={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={strokeWidth}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {icon.map(([tag, attributes], index) => h(tag, { key: index, ...attributes }))}
    </svg>
  );
}
