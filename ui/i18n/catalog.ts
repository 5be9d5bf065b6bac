import type { ImageErrorCode } from '../../pipeline/image-error';

// Plain texts, in the catalogs' own order.
export interface PlainTexts {
  readonly language: string;
  readonly privacyBadge: string;
  readonly titleStart: string;
  readonly titleEnd: string;
  readonly subtitle: string;
  readonly description: string;
  readonly images: string;
  readonly yourImages: string;
  readonly dropActive: string;
  readonly dropPrompt: string;
  readonly browse: string;
  readonly empty: string;
  readonly fileHelp: string;
  readonly queue: string;
  readonly clear: string;
  readonly removeImage: string;
  readonly downloadImage: string;
  readonly preview: string;
  readonly workspacePreview: string;
  readonly closePreview: string;
  readonly expandPreview: string;
  readonly original: string;
  readonly converted: string;
  readonly originalImage: string;
  readonly convertedImage: string;
  readonly comparison: string;
  readonly larger: string;
  readonly sameSize: string;
  readonly settings: string;
  readonly format: string;
  readonly photos: string;
  readonly lossless: string;
  readonly web: string;
  readonly quality: string;
  readonly pngHelp: string;
  readonly smallerFile: string;
  readonly higherQuality: string;
  readonly resize: string;
  readonly maxEdge: string;
  readonly invalidEdge: string;
  readonly edgeHelp: string;
  readonly resizeHelp: string;
  readonly jpegHelp: string;
  readonly converting: string;
  readonly privacyFooter: string;
  readonly queueBytes: string;
  readonly zipPreparing: string;
  readonly zipDownloaded: string;
  readonly imageDownloaded: string;
  readonly zipSaved: string;
  readonly imageSaved: string;
  readonly saveError: string;
  readonly operationError: string;
  readonly readError: string;
  readonly convertError: string;
  readonly zoomIn: string;
  readonly zoomOut: string;
  readonly zoomFit: string;
  readonly zoomHelp: string;
  readonly restartedAfterCrash: string;
  readonly restartedAfterMemory: string;
  readonly stop: string;
}

// The arguments of each parameterised text. Counts and positions are whole numbers; `percent` is a text already
// made by the `percent` formatter; `name` is a file name as it stands; `what` is inserted as given; `key` is the
// character of a key; `folder` is a dropped folder's name as it stands.
export interface TextArguments {
  imageCount: [n: number];
  choosePreview: [name: string];
  removeNamed: [name: string];
  download: [what: string];
  comparisonValue: [percent: string];
  smaller: [percent: string];
  convert: [n: number];
  queueFull: [max: number, skipped: number];
  reading: [i: number, n: number];
  addingDone: [n: number];
  extraErrors: [n: number];
  processing: [i: number, n: number];
  processingDone: [done: number, n: number];
  processingStopped: [done: number, n: number];
  zoomLevel: [percent: string];
  keyHint: [what: string, key: string];
  folderSkipped: [skipped: number, folder: string];
}

export type ParameterisedTexts = { readonly [K in keyof TextArguments]: (...args: TextArguments[K]) => string };

export type PlainKey = keyof PlainTexts;
export type ParameterisedKey = keyof TextArguments;

export interface NumberFormatters {
  // A short size: bytes below 1 KiB, then KiB, then MiB, with at most one fraction digit.
  readonly fileSize: (bytes: number) => string;
  // The exact byte count with its unit word, for tooltips.
  readonly exactSize: (bytes: number) => string;
  // A percentage from a fraction (0.825 gives 82.5 per cent).
  readonly percent: (fraction: number) => string;
}

// One language's texts. `imageErrors` is a table of its own because `format` is both a text and an error code.
export interface Catalog extends PlainTexts, ParameterisedTexts, NumberFormatters {
  readonly imageErrors: Readonly<Record<ImageErrorCode, string>>;
}
