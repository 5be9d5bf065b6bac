import type { Catalog } from './catalog';
import { numberFormatters } from './number-format';
import { plural } from './plural';

// German puts a space before the ellipsis and a no-break space before the percent sign (the latter comes from
// the locale's number rules).
export const catalogDe: Catalog = {
  language: 'Sprache',
  privacyBadge: '100 % lokal',
  titleStart: 'Konvertieren. Komprimieren.',
  titleEnd: 'Gestalten.',
  subtitle: 'Dein privates Bildstudio.',
  description:
    'Mit Tessmora kannst du Bilder kostenlos konvertieren und komprimieren. Deine Bilder bleiben auf deinem Gerät.',
  images: 'Bilder',
  yourImages: 'Deine Bilder',
  dropActive: 'Bilder hier ablegen',
  dropPrompt: 'Bilder hier ablegen oder',
  browse: 'Dateien auswählen',
  empty: 'Hier erscheint deine Vorschau',
  fileHelp: 'JPG, PNG oder WebP · Bis zu 32 MiB pro Datei',
  queue: 'Bilderliste',
  clear: 'Alle entfernen',
  removeImage: 'Bild entfernen',
  downloadImage: 'Bild herunterladen',
  preview: 'Bildvorschau',
  workspacePreview: 'Vorschau im Arbeitsbereich',
  closePreview: 'Vorschau schließen',
  expandPreview: 'Vorschau vergrößern',
  original: 'Original',
  converted: 'Ergebnis',
  originalImage: 'Originalbild',
  convertedImage: 'Konvertiertes Bild',
  comparison: 'Original und Ergebnis vergleichen',
  larger: 'Größer',
  sameSize: 'Gleich groß',
  settings: 'Ausgabeeinstellungen',
  format: 'Format',
  photos: 'Für Fotos',
  lossless: 'Verlustfrei',
  web: 'Fürs Web',
  quality: 'Qualität',
  pngHelp: 'PNG komprimiert verlustfrei.',
  smallerFile: 'Kleinere Datei',
  higherQuality: 'Höhere Qualität',
  resize: 'Bildgröße ändern',
  maxEdge: 'Maximale Länge der längsten Seite (px)',
  invalidEdge: 'Gib eine ganze Zahl zwischen 1 und 8.192 ein.',
  edgeHelp: 'Das Seitenverhältnis bleibt erhalten. Kleinere Bilder behalten ihre Größe.',
  resizeHelp: 'Die ursprünglichen Abmessungen bleiben erhalten.',
  jpegHelp: 'Transparente Bereiche werden bei JPG weiß.',
  converting: 'Wird konvertiert …',
  privacyFooter: 'Bilder bleiben auf deinem Gerät',
  queueBytes: 'Die Liste fasst insgesamt bis zu 160 MiB.',
  zipPreparing: 'ZIP-Archiv wird erstellt …',
  zipDownloaded: 'ZIP-Download gestartet.',
  imageDownloaded: 'Bilddownload gestartet.',
  zipSaved: 'ZIP-Archiv gespeichert.',
  imageSaved: 'Bild gespeichert.',
  saveError: 'Die Datei konnte nicht gespeichert werden. Prüfe den Zielordner und versuche es erneut.',
  operationError: 'Der Vorgang konnte nicht abgeschlossen werden.',
  readError: 'Diese Datei konnte nicht gelesen werden.',
  convertError: 'Dieses Bild konnte nicht konvertiert werden.',
  zoomIn: 'Vergrößern',
  zoomOut: 'Verkleinern',
  zoomFit: 'Bild einpassen',
  zoomHelp:
    'Zoome mit + und -, zeige mit 1 die tatsächlichen Pixel und mit 0 das ganze Bild. ' +
    'Verschiebe ein vergrößertes Bild mit den Pfeiltasten oder durch Ziehen.',
  restartedAfterCrash: 'Tessmora wurde unerwartet beendet und neu gestartet. Die Bilderliste wurde geleert.',
  restartedAfterMemory:
    'Tessmora hatte nicht genug Arbeitsspeicher und wurde neu gestartet. Die Bilderliste wurde geleert. Versuche es mit weniger oder kleineren Bildern.',

  imageCount: (n) => `${n} ${plural(n, 'Bild', 'Bilder')}`,
  choosePreview: (name) => `Vorschau für ${name}`,
  removeNamed: (name) => `${name} entfernen`,
  download: (what) => `${what} herunterladen`,
  comparisonValue: (percent) => `${percent} Original`,
  smaller: (percent) => `${percent} kleiner`,
  convert: (n) => (n === 0 ? 'Bilder konvertieren' : `${n} ${plural(n, 'Bild', 'Bilder')} konvertieren`),
  // "Bilder" stays plural whatever the capacity is.
  queueFull: (max, skipped) =>
    `Die Liste fasst bis zu ${max} Bilder. ` +
    `${skipped} ${plural(skipped, 'Datei wurde', 'Dateien wurden')} übersprungen.`,
  reading: (i, n) => `Bild ${i} von ${n} wird gelesen …`,
  addingDone: (n) => `${n} ${plural(n, 'Bild', 'Bilder')} hinzugefügt.`,
  extraErrors: (n) => `Und ${n} weitere ${plural(n, 'Datei', 'Dateien')}.`,
  processing: (i, n) => `Bild ${i} von ${n} wird konvertiert …`,
  // The total decides the plural, here in the dative after "von".
  processingDone: (done, n) => `${done} von ${n} ${plural(n, 'Bild', 'Bildern')} konvertiert.`,
  zoomLevel: (percent) => `Zoomstufe ${percent}`,
  keyHint: (what, key) => `${what} (${key})`,
  // German quotation marks: „ (U+201E) opens, “ (U+201C) closes.
  folderSkipped: (skipped, folder) =>
    `${skipped} ${plural(skipped, 'Datei', 'Dateien')} in „${folder}“ ${plural(skipped, 'wurde', 'wurden')} übersprungen.`,

  imageErrors: {
    dimensions: 'Das Bild überschreitet die maximale Größe (8.192 px pro Seite, 32 Megapixel).',
    damaged: 'Das Bild ist beschädigt oder verwendet eine nicht unterstützte Kodierung.',
    animated: 'Exportiere bei animierten Bildern zuerst ein Einzelbild.',
    unsupported: 'Wähle ein JPG-, PNG- oder WebP-Bild.',
    decode: 'Das Bild konnte nicht geöffnet werden. Prüfe, ob die Datei intakt ist.',
    canvas: 'Zum Öffnen des Bildes steht zu wenig Speicher zur Verfügung.',
    encode: 'Zum Speichern des Bildes steht zu wenig Speicher zur Verfügung. Wähle eine kleinere Auflösung.',
    fileTooLarge: 'Die Datei ist größer als 32 MiB.',
    format: 'Das gewählte Format kann auf diesem Gerät nicht gespeichert werden.',
    webpEncode: 'Das Bild konnte nicht als WebP gespeichert werden. Wähle eine kleinere Auflösung.',
    webpStart: 'Der lokale WebP-Encoder konnte nicht gestartet werden.',
    webpResponse: 'Der WebP-Encoder hat ein ungültiges Ergebnis geliefert.',
    outputQueueFull: 'Die Ausgabeliste ist voll (160 MiB). Wähle weniger Bilder oder eine kleinere Auflösung.',
  },

  ...numberFormatters('de', () => 'Byte'),
};
