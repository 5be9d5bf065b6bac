// Runs inside Chromium: the studio's controller with the real pipeline and export functions, fed files the test
// serves, reporting what a user would see of items, notices and results.
import { browserHost, desktopHost, type Host } from '../../shell-bridge/host';
import { catalogFor } from '../../ui/i18n/catalogs';
import { renderText } from '../../ui/i18n/deferred-text';
import type { Language } from '../../ui/i18n/language';
import type { Studio } from '../../ui/studio/controller';
import { createStudio } from '../../ui/studio/create-studio';
import type { SettingChange } from '../../ui/studio/state';

export interface FixtureFile {
  url: string;
  name: string;
  type: string;
}

export interface StudioView {
  busy: string | null;
  notice: { tone: string; text: string } | null;
  items: {
    id: number;
    name: string;
    fileType: string;
    format: string;
    width: number;
    height: number;
    thumbnailType: string;
    result: { name: string; type: string; width: number; height: number; bytes: number } | null;
    error: string | null;
  }[];
}

let studio: Studio | undefined;
let host: Host = browserHost;
// What the desktop shell's save dialog answered, as a stand-in for it: each command the page sent.
const sentToShell: string[] = [];

// The studio afresh, for a page in a browser or inside the desktop shell. For the latter, the page gets a stand-in
// for the shell's bridge that chooses a path in every save dialog and takes every write.
export function useHost(name: 'browser' | 'desktop'): void {
  host = name === 'desktop' ? desktopHost : browserHost;
  studio = undefined;
  // A test before may have left the studio's language German, which a new studio would start in.
  current().changeLanguage('en');
  if (name !== 'desktop') return;
  const bridge = {
    restartReason: null,
    invoke: async (command: string) => {
      sentToShell.push(command);
      return command === 'dialog/save' ? '/home/user/Pictures/chosen' : null;
    },
  };
  Object.assign(globalThis, { __TESSMORA_IPC__: bridge });
}

export function commandsSentToShell(): string[] {
  return [...sentToShell];
}

function current(): Studio {
  studio ??= createStudio(host);
  return studio;
}

function view(): StudioView {
  const { state, derived } = current();
  const catalog = catalogFor(state.language);
  const notice = derived.shownNotice;
  return {
    busy: state.busy,
    notice: notice ? { tone: notice.tone, text: renderText(notice.text, catalog) } : null,
    items: state.items.map((item) => ({
      id: item.id,
      name: item.file.name,
      fileType: item.file.type,
      format: item.format,
      width: item.width,
      height: item.height,
      thumbnailType: item.thumbnail.type,
      result: item.result
        ? {
            name: item.result.name,
            type: item.result.blob.type,
            width: item.result.width,
            height: item.result.height,
            bytes: item.result.blob.size,
          }
        : null,
      error: item.error ? renderText(item.error, catalog) : null,
    })),
  };
}

// `oversized` adds a file of 32 MiB + 1 byte, made in the page rather than served.
export async function importFiles(fixtures: FixtureFile[], oversized = false): Promise<StudioView> {
  const files = await Promise.all(
    fixtures.map(async ({ url, name, type }) => new File([await (await fetch(url)).blob()], name, { type })),
  );
  if (oversized) files.push(new File([new Uint8Array(32 * 1024 * 1024 + 1)], 'huge.jpg', { type: 'image/jpeg' }));
  await current().importFiles(files);
  return view();
}

export async function convertWith(changes: SettingChange[]): Promise<StudioView> {
  for (const change of changes) current().changeSetting(change);
  await current().convertAll();
  return view();
}

export async function saveAll(): Promise<StudioView> {
  await current().saveAll();
  return view();
}

export function switchLanguage(language: Language): StudioView {
  current().changeLanguage(language);
  return view();
}

// Reads back one result's pixels size with the browser's own decoder.
export async function decodedResultSize(index: number): Promise<[number, number]> {
  const result = current().state.items[index]?.result;
  if (!result) throw new Error(`item ${index} has no result`);
  const bitmap = await createImageBitmap(result.blob);
  try {
    return [bitmap.width, bitmap.height];
  } finally {
    bitmap.close();
  }
}
