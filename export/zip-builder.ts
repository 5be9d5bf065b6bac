import { fitFileName } from '../pipeline/output-name';
import { sanitizeFileName } from './file-name';
import { writeStoredZip, type ZipEntry } from './zip-writer';

// What the archive needs of a conversion result.
export interface ArchiveSource {
  readonly name: string;
  readonly blob: Blob;
}

export const ZIP_MEDIA_TYPE = 'application/zip';

// Names are compared by their locale-independent full lower-case form (String.prototype.toLowerCase) in Unicode's
// composed form (NFC), so names that differ only in case or in normalisation never land side by side on a file
// system that ignores case or normalises names.
function comparable(name: string): string {
  return name.toLowerCase().normalize('NFC');
}

// The number goes before the last ".", and each name counts again from 2; a numbered name gives up characters of
// its stem rather than grow past what file systems take.
function uniqueName(name: string, used: ReadonlySet<string>): string {
  const dot = name.lastIndexOf('.');
  const stem = dot < 0 ? name : name.slice(0, dot);
  const extension = dot < 0 ? '' : name.slice(dot);
  let candidate = name;
  for (let number = 2; used.has(comparable(candidate)); number++) {
    candidate = fitFileName(stem, `-${number}${extension}`);
  }
  return candidate;
}

// Packs the results, in order, into one archive of stored entries with unique names. The results are read one
// after another, never side by side.
export async function buildZipArchive(results: readonly ArchiveSource[]): Promise<Blob> {
  const used = new Set<string>();
  const entries: ZipEntry[] = [];
  for (const result of results) {
    const name = uniqueName(sanitizeFileName(result.name), used);
    used.add(comparable(name));
    entries.push({ name, data: new Uint8Array(await result.blob.arrayBuffer()) });
  }
  return new Blob([writeStoredZip(entries)], { type: ZIP_MEDIA_TYPE });
}
