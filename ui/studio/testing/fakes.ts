// Small stand-ins for what the studio's workflows call, for testing the workflow rules in Node: each records its
// calls and answers as the test says.
import { desktopHost, type Host } from '../../../shell-bridge/host';
import type { RestartReason } from '../../../shell-bridge/contract';
import type { ConversionResult, ConversionSource, OutputSettings } from '../../../pipeline/convert';
import { ImageError, type ImageErrorCode } from '../../../pipeline/image-error';
import type { ImportedImage } from '../../../pipeline/imported-image';
import { MAX_FILE_BYTES } from '../../../pipeline/limits';
import { catalogFor } from '../../i18n/catalogs';
import { renderText } from '../../i18n/deferred-text';
import type { Language } from '../../i18n/language';
import { Studio } from '../controller';
import type { StudioDependencies } from '../dependencies';
import type { KeptSettings } from '../kept-settings';

export const MIB = 1024 * 1024;

// A file record of any size without its bytes: the workflows read only name, size and type.
export function fakeFile(name: string, size = 1000): File {
  return { name, size, type: 'image/png', lastModified: 0 } as unknown as File;
}

// How a fake pipeline call ends for one file name: an ImageError code, or any other failure.
export type Failure = ImageErrorCode | 'other';

function fail(failure: Failure): never {
  throw failure === 'other' ? new Error('the platform failed') : new ImageError(failure);
}

// A promise whose settling the test controls.
export function deferred<T>(): { promise: Promise<T>; resolve(value: T): void; reject(error: unknown): void } {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, notOk) => {
    resolve = ok;
    reject = notOk;
  });
  return { promise, resolve, reject };
}

export interface FakeWorld {
  deps: StudioDependencies;
  // Files handed to the inspection, by name.
  inspected: string[];
  // Conversions started, with the settings they got.
  converted: { name: string; settings: OutputSettings }[];
  runsStarted: number;
  runsFinished: number;
  saved: { name: string; bytes: Blob }[];
  archived: ConversionResult[][];
  remembered: Language[];
  applied: Language[];
  // Failures by file name; a name not listed succeeds.
  inspectFailures: Map<string, Failure>;
  convertFailures: Map<string, Failure>;
  // Result sizes by source file name (default 100 bytes).
  resultSizes: Map<string, number>;
  // The answer of the next saves: true, false (dismissed) or a failure.
  saveAnswer: boolean | 'fail';
  archiveFails: boolean;
  // Where the page runs: the real hosts' own answers, but for the restart reason, which the world holds.
  host: Host;
  // Why the shell loaded the studio again, if it did.
  restart: RestartReason | null;
  // The output settings kept for a studio loaded again.
  keptSettings: KeptSettings | null;
  // The element the fake document has its keyboard focus on, moved by the studio's focus moves.
  focused: HTMLElement | null;
  // When set, each conversion waits for the test to settle it.
  conversionGate: (() => Promise<void>) | undefined;
  window: EventTarget;
}

export function fakeWorld(): FakeWorld {
  const world: FakeWorld = {
    inspected: [],
    converted: [],
    runsStarted: 0,
    runsFinished: 0,
    saved: [],
    archived: [],
    remembered: [],
    applied: [],
    inspectFailures: new Map(),
    convertFailures: new Map(),
    resultSizes: new Map(),
    saveAnswer: true,
    archiveFails: false,
    host: desktopHost,
    restart: null,
    conversionGate: undefined,
    window: new EventTarget(),
    keptSettings: null,
    focused: null,
    deps: undefined as unknown as StudioDependencies,
  };
  world.deps = {
    // Files as they are; a test that drops folders hands in its own.
    droppedItems: (transfer) => Array.from(transfer.files, (file) => ({ kind: 'file', file })),
    async inspectImageFile(file: File): Promise<ImportedImage> {
      // Like the real inspection: a file above the per-file limit is refused before it is read.
      if (file.size > MAX_FILE_BYTES) throw new ImageError('fileTooLarge');
      world.inspected.push(file.name);
      const failure = world.inspectFailures.get(file.name);
      if (failure) fail(failure);
      return { width: 400, height: 300, format: 'png', file, thumbnail: new Blob(['thumbnail']) };
    },
    startConversionRun() {
      world.runsStarted += 1;
      return {
        async convert(item: ConversionSource, settings: OutputSettings): Promise<ConversionResult> {
          world.converted.push({ name: item.file.name, settings });
          await world.conversionGate?.();
          const failure = world.convertFailures.get(item.file.name);
          if (failure) fail(failure);
          const size = world.resultSizes.get(item.file.name) ?? 100;
          const blob = { size, type: 'image/webp' } as Blob;
          return { width: 40, height: 30, blob, name: `${item.file.name}-tessmora.webp` };
        },
        finish: () => {
          world.runsFinished += 1;
        },
      };
    },
    async buildZipArchive(results) {
      if (world.archiveFails) throw new Error('filename too long');
      world.archived.push([...results]);
      return new Blob(['zip'], { type: 'application/zip' });
    },
    async saveFile(bytes, name) {
      world.saved.push({ name, bytes });
      if (world.saveAnswer === 'fail') throw new Error('forbidden path: /x');
      return world.saveAnswer;
    },
    get host() {
      return { ...world.host, restartReason: () => world.restart };
    },
    rememberLanguage: (language) => world.remembered.push(language),
    keptSettings: () => world.keptSettings,
    keepSettings: ({ format, quality, resize, maxEdgeText }) => {
      world.keptSettings = { format, quality, resize, maxEdgeText };
    },
    applyLanguageToDocument: (language) => world.applied.push(language),
    window: world.window,
    focusedElement: () => world.focused,
    moveFocus: (element) => {
      world.focused = element;
      element.focus();
    },
  };
  return world;
}

export function studioIn(world: FakeWorld, language: Language = 'en'): Studio {
  return new Studio(world.deps, language);
}

// The notice text as the screen shows it, in the studio's active language.
export function shownNoticeText(studio: Studio): string | null {
  const notice = studio.derived.shownNotice;
  return notice ? renderText(notice.text, catalogFor(studio.state.language)) : null;
}

export function rowErrorText(studio: Studio, index: number): string | null {
  const text = studio.state.items[index]?.error;
  return text ? renderText(text, catalogFor(studio.state.language)) : null;
}

// Makes every inspection from now on wait until `release` is called, so an import stays under way meanwhile.
export function holdInspections(world: FakeWorld): { release(): void } {
  const held = deferred<void>();
  const inspect = world.deps.inspectImageFile;
  world.deps.inspectImageFile = async (file) => {
    await held.promise;
    return inspect(file);
  };
  return { release: () => held.resolve() };
}

// Fills the queue with `count` items of `size` bytes each.
export async function importSized(studio: Studio, count: number, size = 1000, prefix = 'photo'): Promise<void> {
  await studio.importFiles(Array.from({ length: count }, (_, index) => fakeFile(`${prefix}-${index + 1}.png`, size)));
}
