import type { Host } from '../../shell-bridge/host';
import { saveFile } from '../../export/save-file';
import { buildZipArchive } from '../../export/zip-builder';
import { startConversionRun, type ConversionResult, type ConversionRun } from '../../pipeline/convert';
import { inspectImageFile, type ImportedImage } from '../../pipeline/imported-image';
import { applyLanguageToDocument } from '../i18n/document-language';
import type { Language } from '../i18n/language';
import { rememberLanguage } from '../i18n/language-preference';
import { droppedItems, type DropTransfer, type DroppedItem } from './dropped-items';
import { focusedElement, moveFocus } from './focus-move';
import { keepSettings, keptSettings, type KeptSettings } from './kept-settings';

// Everything the studio's workflows call outside themselves. The real set drives the pipeline, the export
// functions and the document; tests hand in their own.
export interface StudioDependencies {
  // What a drop carried, taken while its event is dispatched.
  droppedItems(transfer: DropTransfer): readonly DroppedItem[];
  inspectImageFile(file: File): Promise<ImportedImage>;
  startConversionRun(): ConversionRun;
  buildZipArchive(results: readonly ConversionResult[]): Promise<Blob>;
  saveFile(bytes: Blob, name: string): Promise<boolean>;
  // What the studio itself needs of where the page runs: how a save ends (saved, or handed to the browser), and why
  // the desktop shell loaded the studio again.
  readonly host: Pick<Host, 'saving' | 'restartReason'>;
  rememberLanguage(language: Language): void;
  // The output settings kept for a studio loaded again, and keeping them.
  keptSettings(): KeptSettings | null;
  keepSettings(settings: KeptSettings): void;
  applyLanguageToDocument(language: Language): void;
  // Where the window-wide guard against stray file drops goes.
  readonly window: EventTarget;
  // The element with the keyboard focus, or null; and a focus move of the studio's own, shown with the ring.
  focusedElement(): HTMLElement | null;
  moveFocus(element: HTMLElement): void;
}

// The real set, for the page's host.
export function studioDependencies(host: Host): StudioDependencies {
  return {
    droppedItems,
    inspectImageFile: (file) => inspectImageFile(file, host),
    startConversionRun: () => startConversionRun(host),
    buildZipArchive,
    saveFile: (bytes, name) => saveFile(bytes, name, host.saving),
    host,
    rememberLanguage: (language) => rememberLanguage(language),
    keptSettings: () => keptSettings(),
    keepSettings: (settings) => keepSettings(settings),
    applyLanguageToDocument: (language) => applyLanguageToDocument(language),
    window,
    focusedElement,
    moveFocus,
  };
}
