import type { Catalog } from '../i18n/catalog';

// A short size whose tooltip is the exact byte count.
export function SizeLabel({ bytes, catalog }: { readonly bytes: number; readonly catalog: Catalog }) {
  return <span title={catalog.exactSize(bytes)}>{catalog.fileSize(bytes)}</span>;
}

export function dimensionText(size: { readonly width: number; readonly height: number }): string {
  return `${size.width} × ${size.height}`;
}
