import type { ConversionResult, OutputSettings } from '../../pipeline/convert';
import { MAX_FILE_BYTES } from '../../pipeline/limits';
import { entryText, imageErrorText, namedText, type DeferredText } from '../i18n/deferred-text';
import type { Language } from '../i18n/language';
import type { FileDragEvent, StudioController } from './controller-api';
import type { StudioDependencies } from './dependencies';
import { failureText } from './failure-text';
import { carriesFiles, installFileDropGuard } from './file-drop-guard';
import type { DroppedItem } from './dropped-items';
import { unfoldDrop } from './folder-import';
import { importNotice } from './import-notice';
import {
  ARCHIVE_NAME,
  QUEUE_BYTE_BUDGET,
  QUEUE_CAPACITY,
  derive,
  initialStudioState,
  type DerivedState,
  type OperationKind,
  type QueueItem,
  type SettingChange,
  type StudioState,
} from './state';

const info = (text: DeferredText) => ({ tone: 'info', text }) as const;
const error = (text: DeferredText) => ({ tone: 'error', text }) as const;

// An item as it is after import and after every setting change: no result, no error.
function withoutOutcome({ result: _result, error: _error, ...item }: QueueItem): QueueItem {
  return item;
}

// The studio's controller: owns the state, runs one long operation at a time, and tells subscribers after every
// change. It renders nothing; the screen reads `state` and `derived` and calls the operations.
export class Studio implements StudioController {
  #state: StudioState;
  #derived: DerivedState | undefined;
  readonly #listeners = new Set<() => void>();
  readonly #deps: StudioDependencies;
  #operationRunning = false;
  #nextId = 0;
  #dragDepth = 0;
  #filePicker: HTMLInputElement | null = null;
  #dropButton: HTMLElement | null = null;
  #convertButton: HTMLElement | null = null;
  #focusTarget: HTMLElement | null = null;
  #removeGuard: (() => void) | undefined;

  constructor(deps: StudioDependencies, language: Language) {
    this.#deps = deps;
    this.#state = initialStudioState(language);
    // The shell loaded the studio again after its web content had ended: whatever was in the queue is gone, the
    // output settings come back as they were set.
    const restart = deps.host.restartReason();
    if (restart) {
      this.#state = {
        ...this.#state,
        ...deps.keptSettings(),
        notice: error(entryText(restart === 'memory' ? 'restartedAfterMemory' : 'restartedAfterCrash')),
      };
    }
  }

  get state(): StudioState {
    return this.#state;
  }

  get derived(): DerivedState {
    this.#derived ??= derive(this.#state);
    return this.#derived;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  start(): void {
    this.#deps.applyLanguageToDocument(this.#state.language);
    this.#removeGuard ??= installFileDropGuard(this.#deps.window);
  }

  stop(): void {
    this.#removeGuard?.();
    this.#removeGuard = undefined;
  }

  setFilePicker(input: HTMLInputElement | null): void {
    this.#filePicker = input;
  }

  setDropButton(button: HTMLElement | null): void {
    this.#dropButton = button;
  }

  setConvertButton(button: HTMLElement | null): void {
    this.#convertButton = button;
  }

  openFilePicker(): void {
    this.#filePicker?.click();
  }

  // Reset after every choice, so choosing the same files again is a new choice.
  filesChosen(): Promise<void> {
    const picker = this.#filePicker;
    if (!picker) return Promise.resolve();
    const files = Array.from(picker.files ?? []);
    picker.value = '';
    return this.importFiles(files);
  }

  importFiles(files: readonly File[]): Promise<void> {
    return this.#importItems(files.map((file) => ({ kind: 'file', file })));
  }

  // Dropped folders are unfolded into their image files once the operation has started; each file then takes the
  // same way as a chosen one.
  #importItems(items: readonly DroppedItem[]): Promise<void> {
    if (items.length === 0) return Promise.resolve();
    return this.#runOperation('import', async () => {
      const { sources, lines, notes } = await unfoldDrop(items);
      const added: QueueItem[] = [];
      let bytes = this.derived.totalInputBytes;
      const count = sources.length;
      for (const [index, source] of sources.entries()) {
        if (this.#state.items.length + added.length >= QUEUE_CAPACITY) {
          // Counts this file and every later one.
          lines.push(entryText('queueFull', QUEUE_CAPACITY, count - index));
          break;
        }
        let file: File;
        try {
          file = await source.file();
        } catch (failure) {
          lines.push(namedText(source.name, failureText(failure, 'readError')));
          continue;
        }
        // A file above the per-file limit is left to the inspection, which refuses it for its own size.
        if (file.size <= MAX_FILE_BYTES && bytes + file.size > QUEUE_BYTE_BUDGET) {
          lines.push(namedText(file.name, entryText('queueBytes')));
          continue;
        }
        this.#update({ progress: info(entryText('reading', index + 1, count)) });
        try {
          const imported = await this.#deps.inspectImageFile(file);
          bytes += imported.file.size;
          this.#nextId += 1;
          added.push({ ...imported, id: this.#nextId });
        } catch (failure) {
          lines.push(namedText(file.name, failureText(failure, 'readError')));
        }
      }
      // Added items appear together when the import ends, not one by one.
      this.#update({ items: [...this.#state.items, ...added], notice: importNotice(lines, added.length, notes) });
    });
  }

  dragEnter(event: FileDragEvent): void {
    if (!carriesFiles(event.dataTransfer)) return;
    event.preventDefault();
    if (this.#state.busy) return;
    this.#dragDepth += 1;
    this.#update({ dragging: true });
  }

  dragOver(event: FileDragEvent): void {
    if (!event.dataTransfer || !carriesFiles(event.dataTransfer)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = this.#state.busy ? 'none' : 'copy';
  }

  // Enter and leave also come when the pointer moves between the zone and its button, so the zone stays marked
  // until every counted enter has had its leave.
  dragLeave(): void {
    this.#dragDepth = Math.max(0, this.#dragDepth - 1);
    if (this.#dragDepth === 0) this.#update({ dragging: false });
  }

  drop(event: FileDragEvent): Promise<void> {
    event.preventDefault();
    this.#dragDepth = 0;
    this.#update({ dragging: false });
    return this.#importItems(event.dataTransfer ? this.#deps.droppedItems(event.dataTransfer) : []);
  }

  changeSetting(change: SettingChange): void {
    this.#update({ ...change, items: this.#state.items.map(withoutOutcome), notice: null });
    this.#deps.keepSettings(this.#state);
  }

  selectItem(id: number): void {
    this.#update({ selectedId: id });
  }

  removeItem(id: number, pressedButton: HTMLElement): void {
    // Found before the removal: the next row's first (thumbnail) button, else the previous row's, else the drop
    // button.
    const row = pressedButton.closest('.file-row');
    const neighbour = row?.nextElementSibling ?? row?.previousElementSibling;
    this.#focusTarget = neighbour?.querySelector<HTMLElement>('button') ?? this.#dropButton;
    this.#update({ items: this.#state.items.filter((item) => item.id !== id) });
  }

  clearQueue(): void {
    this.#focusTarget = this.#dropButton;
    this.#update({ items: [], selectedId: null, notice: null });
  }

  // Focus moves wait for the screen: an element takes focus only once it shows the new state (after "Clear all"
  // on a full queue, the drop button is disabled until the screen has drawn the empty queue; after a stop, the
  // convert button stays disabled until the run has ended).
  screenDrawn(): void {
    const target = this.#focusTarget;
    if (target && 'disabled' in target && target.disabled === true) return;
    this.#focusTarget = null;
    if (target) this.#deps.moveFocus(target);
  }

  convertAll(): Promise<void> {
    const { edgeInvalid, maxEdgeValue } = this.derived;
    if (edgeInvalid || this.#state.items.length === 0) return Promise.resolve();
    const { format, quality, resize } = this.#state;
    const settings: OutputSettings = { format, quality, maxEdge: resize ? maxEdgeValue : null };
    return this.#runOperation('convert', async () => {
      this.#update({ items: this.#state.items.map(withoutOutcome) });
      const queue = this.#state.items;
      let outBytes = 0;
      let done = 0;
      const run = this.#deps.startConversionRun();
      let handled = 0;
      try {
        for (const [index, item] of queue.entries()) {
          if (this.#state.stopRequested) break;
          this.#update({
            progress: info(entryText('processing', index + 1, queue.length)),
            runPosition: { item: index + 1, of: queue.length },
          });
          handled += 1;
          try {
            const result = await run.convert(item, settings);
            if (outBytes + result.blob.size > QUEUE_BYTE_BUDGET) {
              this.#setOutcome(item.id, { error: imageErrorText('outputQueueFull') });
            } else {
              outBytes += result.blob.size;
              done += 1;
              // Shown at once, so rows fill in while the run goes on.
              this.#setOutcome(item.id, { result });
            }
          } catch (failure) {
            this.#setOutcome(item.id, { error: failureText(failure, 'convertError') });
          }
        }
      } finally {
        run.finish();
      }
      // A stopped run names what it converted; its tone says whether an item it handled failed.
      const stopped = handled < queue.length;
      const notice = entryText(stopped ? 'processingStopped' : 'processingDone', done, queue.length);
      this.#update({ notice: done === handled ? info(notice) : error(notice) });
    });
  }

  // Ends the running conversion after the item in hand; what it converted so far stays. Focus then goes back to the
  // convert button, since the stop control leaves with the run.
  stopConversion(): void {
    if (this.#state.busy !== 'convert' || this.#state.stopRequested) return;
    this.#focusTarget = this.#convertButton;
    this.#update({ stopRequested: true });
  }

  saveResult(result: ConversionResult): Promise<void> {
    return this.#runOperation('save', () =>
      this.#save(() => this.#deps.saveFile(result.blob, result.name), 'imageSaved', 'imageDownloaded'),
    );
  }

  saveAll(): Promise<void> {
    const { results } = this.derived;
    return this.#runOperation('save', () => {
      // Stays shown until the save ends, while the save dialog is open too.
      this.#update({ progress: info(entryText('zipPreparing')) });
      return this.#save(
        async () => this.#deps.saveFile(await this.#deps.buildZipArchive(results), ARCHIVE_NAME),
        'zipSaved',
        'zipDownloaded',
      );
    });
  }

  openPreview(): void {
    this.#update({ previewOpen: true });
  }

  closePreview(): void {
    this.#update({ previewOpen: false });
  }

  changeLanguage(language: Language): void {
    this.#update({ language });
    this.#deps.rememberLanguage(language);
    this.#deps.applyLanguageToDocument(language);
  }

  // A dismissed save dialog yields false and leaves no notice at all.
  async #save(
    save: () => Promise<boolean>,
    savedKey: 'imageSaved' | 'zipSaved',
    downloadedKey: 'imageDownloaded' | 'zipDownloaded',
  ): Promise<void> {
    try {
      if (!(await save())) return;
      this.#update({ notice: info(entryText(this.#deps.host.saving === 'dialog' ? savedKey : downloadedKey)) });
    } catch {
      this.#update({ notice: error(entryText('saveError')) });
    }
  }

  // The guard is tested and set before the first await, so two requests in one turn never both start; a request
  // while an operation runs is dropped without a word.
  async #runOperation(kind: OperationKind, body: () => Promise<void>): Promise<void> {
    if (this.#operationRunning) return;
    this.#operationRunning = true;
    const focused = this.#deps.focusedElement();
    this.#update({ busy: kind, notice: null });
    try {
      await body();
    } catch {
      this.#update({ notice: error(entryText('operationError')) });
    } finally {
      this.#operationRunning = false;
      // The control that had the focus lost it while it was disabled (or a native dialog took it): it gets it back
      // once the screen shows it enabled, unless the user has put the focus elsewhere meanwhile.
      if (focused && !this.#deps.focusedElement()) this.#focusTarget = focused;
      this.#update({ busy: null, progress: null, runPosition: null, stopRequested: false });
    }
  }

  // Updates by id, in the queue as it stands now.
  #setOutcome(id: number, outcome: Pick<QueueItem, 'result' | 'error'>): void {
    this.#update({ items: this.#state.items.map((item) => (item.id === id ? { ...item, ...outcome } : item)) });
  }

  #update(change: Partial<StudioState>): void {
    this.#state = { ...this.#state, ...change };
    this.#derived = undefined;
    for (const listener of this.#listeners) listener();
  }
}
