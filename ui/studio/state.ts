import type { ConversionResult } from '../../pipeline/convert';
import type { ImageFormat } from '../../pipeline/formats';
import type { ImportedImage } from '../../pipeline/imported-image';
import { BATCH_BYTE_BUDGET, MAX_SIDE } from '../../pipeline/limits';
import type { Catalog } from '../i18n/catalog';
import { catalogFor } from '../i18n/catalogs';
import type { DeferredText } from '../i18n/deferred-text';
import type { Language } from '../i18n/language';

// The studio's model: what the screen shows, and the values derived from it.

export const QUEUE_CAPACITY = 24;
export const QUEUE_BYTE_BUDGET = BATCH_BYTE_BUDGET;
export const ERROR_LINES_SHOWN = 4;
export const ARCHIVE_NAME = 'tessmora-images.zip';
// The quality slider's range, in per cent.
export const MIN_QUALITY = 1;
export const MAX_QUALITY = 100;
// The maximum-edge field takes a whole number of pixels, at most the longest side an image may have.
export const MIN_EDGE = 1;
export const MAX_EDGE = MAX_SIDE;

export type OperationKind = 'import' | 'convert' | 'save';

// One imported image. It keeps its file (not a copy of the bytes) and its thumbnail; a result keeps its encoded
// blob. Never both `result` and `error`.
export interface QueueItem extends ImportedImage {
  readonly id: number;
  readonly result?: ConversionResult;
  readonly error?: DeferredText;
}

// Where a convert run stands: the item in hand, counted from 1, of the run's items.
export interface RunPosition {
  readonly item: number;
  readonly of: number;
}

export interface StatusNotice {
  readonly tone: 'info' | 'error';
  readonly text: DeferredText;
}

export interface StudioState {
  readonly language: Language;
  readonly items: readonly QueueItem[];
  readonly format: ImageFormat;
  readonly quality: number;
  readonly resize: boolean;
  // The maximum-edge field exactly as typed.
  readonly maxEdgeText: string;
  // The running operation, for display; the guard itself is kept beside the state.
  readonly busy: OperationKind | null;
  readonly notice: StatusNotice | null;
  readonly progress: StatusNotice | null;
  // The item a convert run has in hand, for the convert button's fill; none outside a run.
  readonly runPosition: RunPosition | null;
  // The user asked the running conversion to stop after the item in hand.
  readonly stopRequested: boolean;
  readonly dragging: boolean;
  readonly selectedId: number | null;
  readonly previewOpen: boolean;
}

// One changed output setting, as the format radios, the quality slider, the resize switch and the edge field
// report it.
export type SettingChange =
  | { readonly format: ImageFormat }
  | { readonly quality: number }
  | { readonly resize: boolean }
  | { readonly maxEdgeText: string };

export function initialStudioState(language: Language): StudioState {
  return {
    language,
    items: [],
    format: 'webp',
    quality: 82,
    resize: false,
    maxEdgeText: '1920',
    busy: null,
    notice: null,
    progress: null,
    runPosition: null,
    stopRequested: false,
    dragging: false,
    selectedId: null,
    previewOpen: false,
  };
}

export interface DerivedState {
  readonly catalog: Catalog;
  // The chosen item, or the first one when nothing (or a removed item) was chosen; null for an empty queue.
  readonly selectedItem: QueueItem | null;
  // A progress notice hides the last outcome until the operation ends.
  readonly shownNotice: StatusNotice | null;
  // How much of the convert button the progress fill covers, 0 to 1: the item in hand's share of the run, so that
  // it reaches the end with the last item, as the progress text does.
  readonly runFill: number;
  readonly maxEdgeValue: number;
  readonly edgeInvalid: boolean;
  readonly results: readonly ConversionResult[];
  readonly totalInputBytes: number;
}

// The number input yields an empty text or a valid decimal number (fractions and exponents included); Number
// reads an empty text as 0.
export function readMaxEdge(text: string): number {
  return Number(text);
}

export function derive(state: StudioState): DerivedState {
  const maxEdgeValue = readMaxEdge(state.maxEdgeText);
  return {
    catalog: catalogFor(state.language),
    selectedItem: state.items.find((item) => item.id === state.selectedId) ?? state.items[0] ?? null,
    shownNotice: state.progress ?? state.notice,
    runFill: state.runPosition ? state.runPosition.item / state.runPosition.of : 0,
    maxEdgeValue,
    edgeInvalid:
      state.resize && !(Number.isInteger(maxEdgeValue) && maxEdgeValue >= MIN_EDGE && maxEdgeValue <= MAX_EDGE),
    results: state.items.flatMap((item) => (item.result ? [item.result] : [])),
    totalInputBytes: state.items.reduce((sum, item) => sum + item.file.size, 0),
  };
}
