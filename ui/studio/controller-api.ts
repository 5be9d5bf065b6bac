import type { ConversionResult } from '../../pipeline/convert';
import type { Language } from '../i18n/language';
import type { DerivedState, SettingChange, StudioState } from './state';

// The part of a drag event the drop zone hands over; a real DragEvent has all of it.
export interface FileDragEvent {
  readonly dataTransfer: Pick<DataTransfer, 'types' | 'files' | 'dropEffect'> | null;
  preventDefault(): void;
}

// What the screen calls. The screen renders `state` and `derived` and re-renders when a subscriber is told of a
// change; it adds no workflow logic of its own.
export interface StudioController {
  readonly state: StudioState;
  readonly derived: DerivedState;
  subscribe(listener: () => void): () => void;

  // Starts the studio in a window: applies the language to the document and installs the window-wide guard
  // against file drops beside the drop zone. `stop` removes the guard.
  start(): void;
  stop(): void;

  // The hidden file input and the drop button, registered by the screen once they exist (null when they go).
  setFilePicker(input: HTMLInputElement | null): void;
  setDropButton(button: HTMLElement | null): void;
  setConvertButton(button: HTMLElement | null): void;
  // The drop button's action: opens the file picker.
  openFilePicker(): void;
  // The file input's change event: its files go to importFiles, and its value is reset.
  filesChosen(): Promise<void>;

  importFiles(files: readonly File[]): Promise<void>;
  dragEnter(event: FileDragEvent): void;
  dragOver(event: FileDragEvent): void;
  dragLeave(): void;
  drop(event: FileDragEvent): Promise<void>;

  changeSetting(change: SettingChange): void;
  selectItem(id: number): void;
  // `pressedButton` is the row's remove button; focus moves to the next row, the previous row or the drop button.
  removeItem(id: number, pressedButton: HTMLElement): void;
  // Focus moves to the drop button.
  clearQueue(): void;
  // Called by the screen each time it has drawn the state: the focus move that the last removal or clearing asked
  // for happens then.
  screenDrawn(): void;
  convertAll(): Promise<void>;
  // The stop control's action: the running conversion ends after the item in hand, keeping what it converted, and
  // focus moves to the convert button once the run has ended.
  stopConversion(): void;
  saveResult(result: ConversionResult): Promise<void>;
  saveAll(): Promise<void>;
  openPreview(): void;
  closePreview(): void;
  changeLanguage(language: Language): void;
}
