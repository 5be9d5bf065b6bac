import { describe, expect, it } from 'vitest';
import type { Catalog } from './catalog';
import { catalogFor } from './catalogs';

// Every text of both catalogs, in the catalogs' own order, as the product's text tables give them. A changed word
// or full stop in either language, or a text moved to another key, fails here.
const PLAIN: readonly [key: string, en: string, de: string][] = [
  ['language', 'Language', 'Sprache'],
  ['privacyBadge', '100% on-device', '100 % lokal'],
  ['titleStart', 'Convert. Compress.', 'Konvertieren. Komprimieren.'],
  ['titleEnd', 'Create.', 'Gestalten.'],
  ['subtitle', 'A private image studio.', 'Dein privates Bildstudio.'],
  [
    'description',
    'Tessmora is a free, private image converter and compressor. Your images stay on your device.',
    'Mit Tessmora kannst du Bilder kostenlos konvertieren und komprimieren. Deine Bilder bleiben auf deinem Gerät.',
  ],
  ['images', 'Images', 'Bilder'],
  ['yourImages', 'Your images', 'Deine Bilder'],
  ['dropActive', 'Drop your images here', 'Bilder hier ablegen'],
  ['dropPrompt', 'Drop images here or', 'Bilder hier ablegen oder'],
  ['browse', 'browse files', 'Dateien auswählen'],
  ['empty', 'Your preview appears here', 'Hier erscheint deine Vorschau'],
  ['fileHelp', 'JPG, PNG or WebP \u00b7 Up to 32 MiB per file', 'JPG, PNG oder WebP \u00b7 Bis zu 32 MiB pro Datei'],
  ['queue', 'Image queue', 'Bilderliste'],
  ['clear', 'Clear all', 'Alle entfernen'],
  ['removeImage', 'Remove image', 'Bild entfernen'],
  ['downloadImage', 'Download image', 'Bild herunterladen'],
  ['preview', 'Image preview', 'Bildvorschau'],
  ['workspacePreview', 'Workspace preview', 'Vorschau im Arbeitsbereich'],
  ['closePreview', 'Close preview', 'Vorschau schließen'],
  ['expandPreview', 'Expand preview', 'Vorschau vergrößern'],
  ['original', 'Original', 'Original'],
  ['converted', 'Converted', 'Ergebnis'],
  ['originalImage', 'Original image', 'Originalbild'],
  ['convertedImage', 'Converted image', 'Konvertiertes Bild'],
  ['comparison', 'Compare original and converted images', 'Original und Ergebnis vergleichen'],
  ['larger', 'Larger', 'Größer'],
  ['sameSize', 'Same size', 'Gleich groß'],
  ['settings', 'Output settings', 'Ausgabeeinstellungen'],
  ['format', 'Format', 'Format'],
  ['photos', 'Photos', 'Für Fotos'],
  ['lossless', 'Lossless', 'Verlustfrei'],
  ['web', 'For the web', 'Fürs Web'],
  ['quality', 'Quality', 'Qualität'],
  ['pngHelp', 'PNG uses lossless compression.', 'PNG komprimiert verlustfrei.'],
  ['smallerFile', 'Smaller file', 'Kleinere Datei'],
  ['higherQuality', 'Higher quality', 'Höhere Qualität'],
  ['resize', 'Resize images', 'Bildgröße ändern'],
  ['maxEdge', 'Maximum long edge (px)', 'Maximale Länge der längsten Seite (px)'],
  ['invalidEdge', 'Enter a whole number from 1 to 8192.', 'Gib eine ganze Zahl zwischen 1 und 8.192 ein.'],
  [
    'edgeHelp',
    'Aspect ratio stays the same. Smaller images keep their size.',
    'Das Seitenverhältnis bleibt erhalten. Kleinere Bilder behalten ihre Größe.',
  ],
  ['resizeHelp', 'Keep the original dimensions.', 'Die ursprünglichen Abmessungen bleiben erhalten.'],
  ['jpegHelp', 'Transparent pixels become white in JPG.', 'Transparente Bereiche werden bei JPG weiß.'],
  ['converting', 'Converting\u2026', 'Wird konvertiert \u2026'],
  ['privacyFooter', 'Images stay on your device', 'Bilder bleiben auf deinem Gerät'],
  ['queueBytes', 'The queue is limited to 160 MiB.', 'Die Liste fasst insgesamt bis zu 160 MiB.'],
  ['zipPreparing', 'Preparing the ZIP archive\u2026', 'ZIP-Archiv wird erstellt \u2026'],
  ['zipDownloaded', 'ZIP download started.', 'ZIP-Download gestartet.'],
  ['imageDownloaded', 'Image download started.', 'Bilddownload gestartet.'],
  ['zipSaved', 'ZIP archive saved.', 'ZIP-Archiv gespeichert.'],
  ['imageSaved', 'Image saved.', 'Bild gespeichert.'],
  [
    'saveError',
    'The file could not be saved. Check the destination and try again.',
    'Die Datei konnte nicht gespeichert werden. Prüfe den Zielordner und versuche es erneut.',
  ],
  ['operationError', 'The operation could not be completed.', 'Der Vorgang konnte nicht abgeschlossen werden.'],
  ['readError', 'Could not read this file.', 'Diese Datei konnte nicht gelesen werden.'],
  ['convertError', 'Could not convert this image.', 'Dieses Bild konnte nicht konvertiert werden.'],
  ['zoomIn', 'Zoom in', 'Vergrößern'],
  ['zoomOut', 'Zoom out', 'Verkleinern'],
  ['zoomFit', 'Fit image', 'Bild einpassen'],
  [
    'zoomHelp',
    'Zoom with + and -, show actual pixels with 1 and the whole image with 0. Move a zoomed image with the arrow keys or by dragging.',
    'Zoome mit + und -, zeige mit 1 die tatsächlichen Pixel und mit 0 das ganze Bild. Verschiebe ein vergrößertes Bild mit den Pfeiltasten oder durch Ziehen.',
  ],
  [
    'restartedAfterCrash',
    'Tessmora stopped unexpectedly and was restarted. The image queue was emptied.',
    'Tessmora wurde unerwartet beendet und neu gestartet. Die Bilderliste wurde geleert.',
  ],
  [
    'restartedAfterMemory',
    'Tessmora ran out of memory and was restarted. The image queue was emptied. Try fewer or smaller images.',
    'Tessmora hatte nicht genug Arbeitsspeicher und wurde neu gestartet. Die Bilderliste wurde geleert. Versuche es mit weniger oder kleineren Bildern.',
  ],
  ['stop', 'Stop', 'Stoppen'],
];

type Call = (catalog: Catalog) => string;

// Each parameterised text in the catalogs' order, with arguments that show its every form.
const PARAMETERISED: readonly [key: string, calls: [Call, string, string][]][] = [
  [
    'imageCount',
    [
      [(c) => c.imageCount(1), '1 image', '1 Bild'],
      [(c) => c.imageCount(0), '0 images', '0 Bilder'],
    ],
  ],
  ['choosePreview', [[(c) => c.choosePreview('a.png'), 'Preview a.png', 'Vorschau für a.png']]],
  ['removeNamed', [[(c) => c.removeNamed('a.png'), 'Remove a.png', 'a.png entfernen']]],
  ['download', [[(c) => c.download('ZIP'), 'Download ZIP', 'ZIP herunterladen']]],
  ['comparisonValue', [[(c) => c.comparisonValue('50 %'), '50 % original', '50 % Original']]],
  ['smaller', [[(c) => c.smaller('12 %'), '12 % smaller', '12 % kleiner']]],
  [
    'convert',
    [
      [(c) => c.convert(0), 'Convert images', 'Bilder konvertieren'],
      [(c) => c.convert(1), 'Convert 1 image', '1 Bild konvertieren'],
      [(c) => c.convert(3), 'Convert 3 images', '3 Bilder konvertieren'],
    ],
  ],
  [
    'queueFull',
    [
      [
        (c) => c.queueFull(24, 1),
        'The queue holds up to 24 images. 1 file was skipped.',
        'Die Liste fasst bis zu 24 Bilder. 1 Datei wurde übersprungen.',
      ],
      [
        (c) => c.queueFull(1, 1000),
        'The queue holds up to 1 images. 1000 files were skipped.',
        'Die Liste fasst bis zu 1 Bilder. 1000 Dateien wurden übersprungen.',
      ],
    ],
  ],
  ['reading', [[(c) => c.reading(2, 5), 'Reading image 2 of 5\u2026', 'Bild 2 von 5 wird gelesen \u2026']]],
  [
    'addingDone',
    [
      [(c) => c.addingDone(1), '1 image added.', '1 Bild hinzugefügt.'],
      [(c) => c.addingDone(3), '3 images added.', '3 Bilder hinzugefügt.'],
    ],
  ],
  [
    'extraErrors',
    [
      [(c) => c.extraErrors(1), 'And 1 more file.', 'Und 1 weitere Datei.'],
      [(c) => c.extraErrors(2), 'And 2 more files.', 'Und 2 weitere Dateien.'],
    ],
  ],
  [
    'processing',
    [[(c) => c.processing(2, 5), 'Converting image 2 of 5\u2026', 'Bild 2 von 5 wird konvertiert \u2026']],
  ],
  [
    'processingDone',
    [
      [(c) => c.processingDone(1, 1), 'Converted 1 of 1 image.', '1 von 1 Bild konvertiert.'],
      [(c) => c.processingDone(0, 2), 'Converted 0 of 2 images.', '0 von 2 Bildern konvertiert.'],
    ],
  ],
  [
    'processingStopped',
    [
      [(c) => c.processingStopped(1, 1), 'Stopped. Converted 1 of 1 image.', 'Gestoppt. 1 von 1 Bild konvertiert.'],
      [(c) => c.processingStopped(2, 5), 'Stopped. Converted 2 of 5 images.', 'Gestoppt. 2 von 5 Bildern konvertiert.'],
    ],
  ],
  ['zoomLevel', [[(c) => c.zoomLevel(c.percent(1)), 'Zoom 100%', 'Zoomstufe 100\u00a0%']]],
  ['keyHint', [[(c) => c.keyHint(c.zoomIn, '+'), 'Zoom in (+)', 'Vergrößern (+)']]],
  [
    'folderSkipped',
    [
      [
        (c) => c.folderSkipped(3, 'Holiday'),
        "3 files in 'Holiday' were skipped.",
        '3 Dateien in \u201eHoliday\u201c wurden übersprungen.',
      ],
      [
        (c) => c.folderSkipped(1, 'Holiday'),
        "1 file in 'Holiday' was skipped.",
        '1 Datei in \u201eHoliday\u201c wurde übersprungen.',
      ],
    ],
  ],
];

const IMAGE_ERRORS: readonly [code: string, en: string, de: string][] = [
  [
    'dimensions',
    'Image dimensions exceed the supported limit (8,192 px per side, 32 megapixels).',
    'Das Bild überschreitet die maximale Größe (8.192 px pro Seite, 32 Megapixel).',
  ],
  [
    'damaged',
    'This image is damaged or uses an unsupported encoding.',
    'Das Bild ist beschädigt oder verwendet eine nicht unterstützte Kodierung.',
  ],
  [
    'animated',
    'Animated images are not supported. Export a still frame first.',
    'Exportiere bei animierten Bildern zuerst ein Einzelbild.',
  ],
  ['unsupported', 'Choose a JPG, PNG or WebP image.', 'Wähle ein JPG-, PNG- oder WebP-Bild.'],
  [
    'decode',
    'The image could not be decoded. Check that the file is intact.',
    'Das Bild konnte nicht geöffnet werden. Prüfe, ob die Datei intakt ist.',
  ],
  [
    'canvas',
    'There is not enough memory to open the image.',
    'Zum Öffnen des Bildes steht zu wenig Speicher zur Verfügung.',
  ],
  [
    'encode',
    'The image encoder ran out of resources. Try a smaller size.',
    'Zum Speichern des Bildes steht zu wenig Speicher zur Verfügung. Wähle eine kleinere Auflösung.',
  ],
  ['fileTooLarge', 'This file exceeds the 32 MiB limit.', 'Die Datei ist größer als 32 MiB.'],
  [
    'format',
    'The selected format cannot be saved on this device.',
    'Das gewählte Format kann auf diesem Gerät nicht gespeichert werden.',
  ],
  [
    'webpEncode',
    'The WebP encoder could not process this image. Try a smaller size.',
    'Das Bild konnte nicht als WebP gespeichert werden. Wähle eine kleinere Auflösung.',
  ],
  ['webpStart', 'The local WebP encoder could not start.', 'Der lokale WebP-Encoder konnte nicht gestartet werden.'],
  [
    'webpResponse',
    'The WebP encoder returned an invalid result.',
    'Der WebP-Encoder hat ein ungültiges Ergebnis geliefert.',
  ],
  [
    'outputQueueFull',
    'The output queue is full (160 MiB). Try a smaller batch or resolution.',
    'Die Ausgabeliste ist voll (160 MiB). Wähle weniger Bilder oder eine kleinere Auflösung.',
  ],
];

const LANGUAGE_COLUMNS = [
  ['en', 1],
  ['de', 2],
] as const;

function entriesOf(catalog: Catalog, kind: 'string' | 'function'): [string, unknown][] {
  return Object.entries(catalog).filter(([key, value]) => key !== 'imageErrors' && typeof value === kind);
}

describe.each(LANGUAGE_COLUMNS)('the %s catalog, text by text', (language, column) => {
  const catalog = catalogFor(language);

  it('has the 62 plain texts in order', () => {
    expect(entriesOf(catalog, 'string')).toEqual(PLAIN.map((row) => [row[0], row[column]]));
  });

  it('has the 16 parameterised texts in order, each giving its every form', () => {
    const keys = ['fileSize', 'exactSize', 'percent'];
    expect(
      entriesOf(catalog, 'function')
        .map(([key]) => key)
        .filter((key) => !keys.includes(key)),
    ).toEqual(PARAMETERISED.map(([key]) => key));
    const produced = PARAMETERISED.map(([key, calls]) => [key, calls.map(([call]) => call(catalog))]);
    expect(produced).toEqual(PARAMETERISED.map(([key, calls]) => [key, calls.map((row) => row[column])]));
  });

  it('has the 13 image error texts in the order of the codes', () => {
    expect(Object.entries(catalog.imageErrors)).toEqual(IMAGE_ERRORS.map((row) => [row[0], row[column]]));
  });
});
