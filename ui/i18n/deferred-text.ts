import type { ImageErrorCode } from '../../pipeline/image-error';
import type { Catalog, ParameterisedKey, ParameterisedTexts, PlainKey, TextArguments } from './catalog';

// A text kept as plain data and worded from the active catalog each time it is shown, so a language switch
// re-words notices and row errors already on screen. Being plain data it can sit in state, be compared and be
// cloned.

export type PlainEntry = { readonly kind: 'entry'; readonly key: PlainKey };

export type ParameterisedEntry = {
  readonly [K in ParameterisedKey]: { readonly kind: 'entry'; readonly key: K; readonly args: TextArguments[K] };
}[ParameterisedKey];

export type CatalogEntry = PlainEntry | ParameterisedEntry;

export type ImageErrorText = { readonly kind: 'imageError'; readonly code: ImageErrorCode };

// A file name, " · ", then a text; the name itself is never translated.
export type NamedText = { readonly kind: 'named'; readonly name: string; readonly text: CatalogEntry | ImageErrorText };

export type DeferredLine = CatalogEntry | ImageErrorText | NamedText;

export type DeferredLines = { readonly kind: 'lines'; readonly lines: readonly DeferredLine[] };

export type DeferredText = DeferredLine | DeferredLines;

export function entryText(key: PlainKey): PlainEntry;
export function entryText<K extends ParameterisedKey>(key: K, ...args: TextArguments[K]): ParameterisedEntry;
export function entryText(key: PlainKey | ParameterisedKey, ...args: unknown[]): CatalogEntry {
  return (args.length === 0 ? { kind: 'entry', key } : { kind: 'entry', key, args }) as CatalogEntry;
}

export function imageErrorText(code: ImageErrorCode): ImageErrorText {
  return { kind: 'imageError', code };
}

export function namedText(name: string, text: CatalogEntry | ImageErrorText): NamedText {
  return { kind: 'named', name, text };
}

export function joinedLines(lines: readonly DeferredLine[]): DeferredLines {
  return { kind: 'lines', lines };
}

export function renderText(text: DeferredText, catalog: Catalog): string {
  switch (text.kind) {
    case 'entry':
      return 'args' in text ? renderParameterised(catalog, text) : catalog[text.key];
    case 'imageError':
      return catalog.imageErrors[text.code];
    case 'named':
      return `${text.name} · ${renderText(text.text, catalog)}`;
    case 'lines':
      return text.lines.map((line) => renderText(line, catalog)).join('\n');
  }
}

function renderParameterised<K extends ParameterisedKey>(
  catalog: ParameterisedTexts,
  entry: { readonly key: K; readonly args: TextArguments[K] },
): string {
  const rule: (...args: TextArguments[K]) => string = catalog[entry.key];
  return rule(...entry.args);
}
