import { installDropHelper } from '../../shell-bridge/drop-helper';

// The drop helper installed on this page with a fetch of the test's own in its place: addresses under
// `/dropped/` answer with their name's bytes, the rest with 404. Every event and fetch is recorded.
interface Recorded {
  events: { type: string; target: string; x: number; y: number; types: string[]; files: number }[];
  fetched: string[];
}

const recorded: Recorded = { events: [], fetched: [] };
let dropped: File[] = [];
// What the helper says the drop carried: files by their index in `dropped`, or folders with their entries' files
// (kept in `inFolders`) and other entries' names.
let carried: unknown = null;
let inFolders: File[] = [];

function helper(): TessmoraDropHelper {
  return (globalThis as unknown as { __TESSMORA_DROP__: TessmoraDropHelper }).__TESSMORA_DROP__;
}

export function install(): void {
  const pageFetch = window.fetch;
  window.fetch = async (address) => {
    const text = String(address);
    recorded.fetched.push(text);
    return text.includes('/dropped/')
      ? new Response(`bytes of ${text.split('/').pop()}`)
      : new Response('', { status: 404 });
  };
  installDropHelper(window);
  window.fetch = pageFetch;
  document.body.innerHTML = '<div id="zone" style="position:fixed;left:0;top:0;width:200px;height:200px"></div>';
  for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
    window.addEventListener(type, (event) => {
      const { dataTransfer } = event as DragEvent;
      const target = event.target as HTMLElement;
      if (target.id === 'zone') event.preventDefault();
      recorded.events.push({
        type,
        target: target.id || target.nodeName,
        x: (event as DragEvent).clientX,
        y: (event as DragEvent).clientY,
        types: Array.from(dataTransfer?.types ?? []),
        files: dataTransfer?.files.length ?? -1,
      });
      if (type === 'drop' && dataTransfer) {
        dropped = Array.from(dataTransfer.files);
        inFolders = [];
        carried = helper()
          .entries(dataTransfer)
          ?.map((entry) =>
            entry.kind === 'file'
              ? { file: dropped.indexOf(entry.file) }
              : {
                  folder: entry.name,
                  entries: entry.entries.map((inside) =>
                    inside.kind === 'file' ? { file: inFolders.push(inside.file) - 1 } : { other: inside.name },
                  ),
                },
          );
      }
    });
  }
}

export function step(text: string): unknown {
  return helper().run(text);
}

interface Described {
  name: string;
  size: number;
  type: string;
  lastModified: number;
}

const describe = ({ name, size, type, lastModified }: File): Described => ({ name, size, type, lastModified });

export function record(): Recorded & {
  dropped: Described[];
  carried: unknown;
  inFolders: Described[];
  otherTransfer: unknown;
} {
  return {
    ...recorded,
    dropped: dropped.map(describe),
    carried,
    inFolders: inFolders.map(describe),
    otherTransfer: helper().entries(new DataTransfer()),
  };
}

// Reads the dropped file at `index` (or a file made here, for -1; or the folders' file at `index` when
// `inFolder`) through the helper; its text or why it failed.
export async function read(
  index: number,
  inFolder = false,
): Promise<{ text: string; name: string; type: string; lastModified: number } | string> {
  const own = new File(['made by the page'], 'own.txt', { type: 'text/plain', lastModified: 7 });
  const file = index < 0 ? own : (inFolder ? inFolders : dropped)[index];
  if (!file) throw new Error(`no dropped file ${index}`);
  try {
    const read = await helper().read(file);
    return { text: await read.text(), name: read.name, type: read.type, lastModified: read.lastModified };
  } catch (error) {
    return `refused: ${(error as Error).message}`;
  }
}
