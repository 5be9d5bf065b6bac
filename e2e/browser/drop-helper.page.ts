import { installDropHelper } from '../../shell-bridge/drop-helper';

// The drop helper installed on this page with a fetch of the test's own in its place: addresses under
// `/dropped/` answer with their name's bytes, the rest with 404. Every event and fetch is recorded.
interface Recorded {
  events: { type: string; target: string; x: number; y: number; types: string[]; files: number }[];
  fetched: string[];
}

const recorded: Recorded = { events: [], fetched: [] };
let dropped: File[] = [];

function helper(): TessmoraDropHelper {
  return (globalThis as unknown as { __TESSMORA_DROP__: TessmoraDropHelper }).__TESSMORA_DROP__;
}

export function install(): void {
  const pageFetch = window.fetch;
  window.fetch = async (address) => {
    const text = String(address);
    recorded.fetched.push(text);
    return text.includes('/dropped/') ? new Response(`bytes of ${text.split('/').pop()}`) : new Response('', { status: 404 });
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
      if (type === 'drop' && dataTransfer) dropped = Array.from(dataTransfer.files);
    });
  }
}

export function step(text: string): unknown {
  return helper().run(text);
}

export function record(): Recorded & { dropped: { name: string; size: number; type: string; lastModified: number }[] } {
  return { ...recorded, dropped: dropped.map(({ name, size, type, lastModified }) => ({ name, size, type, lastModified })) };
}

// Reads the dropped file at `index` (or a file made here, for -1) through the helper; its text or why it failed.
export async function read(index: number): Promise<{ text: string; name: string; type: string; lastModified: number } | string> {
  const file = index < 0 ? new File(['made by the page'], 'own.txt', { type: 'text/plain', lastModified: 7 }) : dropped[index];
  if (!file) throw new Error(`no dropped file ${index}`);
  try {
    const read = await helper().read(file);
    return { text: await read.text(), name: read.name, type: read.type, lastModified: read.lastModified };
  } catch (error) {
    return `refused: ${(error as Error).message}`;
  }
}
