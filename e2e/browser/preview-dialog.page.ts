// Runs inside Chromium: the preview dialog on its own, shown for queue items made of files the test serves, so a
// test can hand it a new result or another item while it is open, as the studio would.
import { h, render } from 'preact';
import '../../ui/style/studio.css';
import { catalogFor } from '../../ui/i18n/catalogs';
import { PreviewDialog } from '../../ui/preview/preview-dialog';
import type { QueueItem } from '../../ui/studio/state';

export interface ServedImage {
  url: string;
  name: string;
  width: number;
  height: number;
}

// One File per address, so that showing the same image again hands the dialog the very same bytes object.
const files = new Map<string, File>();

async function fileOf({ url, name }: ServedImage): Promise<File> {
  const known = files.get(url);
  if (known) return known;
  const file = new File([await (await fetch(url)).blob()], name, { type: 'image/png' });
  files.set(url, file);
  return file;
}

let host: HTMLElement | undefined;

// Shows (or updates) the dialog for item `id` with `original` as its file and, when given, `result` as its result.
export async function showDialog(id: number, original: ServedImage, result?: ServedImage): Promise<void> {
  const file = await fileOf(original);
  const item: QueueItem = {
    id,
    file,
    width: original.width,
    height: original.height,
    format: 'png',
    thumbnail: file,
    result: result && { width: result.width, height: result.height, blob: await fileOf(result), name: result.name },
  };
  host ??= document.body.appendChild(document.createElement('div'));
  render(h(PreviewDialog, { item, catalog: catalogFor('en'), onClose: () => undefined }), host);
}
