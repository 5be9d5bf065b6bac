import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadDesktopServices, type DesktopServices } from './desktop-services';
import { saveDialogFilter, saveFile } from './save-file';

// The desktop shell is not part of a unit run: these tests stand in for its two services and check the save
// flow's own rules. The page-side modules and the real dialog are exercised by the desktop end-to-end tests.
vi.mock('./desktop-services', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./desktop-services')>()),
  loadDesktopServices: vi.fn(),
}));

type SaveOptions = Parameters<DesktopServices['save']>[0];

function shellWith(path: string | null, writeFailure?: Error) {
  const calls: string[] = [];
  const written: { path: string; bytes: Uint8Array }[] = [];
  const dialogOptions: SaveOptions[] = [];
  const services: DesktopServices = {
    save: async (options) => {
      calls.push('save');
      dialogOptions.push(options);
      return path;
    },
    writeFile: async (target, bytes) => {
      calls.push('writeFile');
      if (writeFailure) throw writeFailure;
      written.push({ path: target, bytes });
    },
  };
  vi.mocked(loadDesktopServices).mockResolvedValue(services);
  return { calls, written, dialogOptions };
}

// A blob that records when its bytes are read.
function trackedBlob(bytes: number[], calls: string[]): Blob {
  const blob = new Blob([Uint8Array.from(bytes)]);
  const read = blob.arrayBuffer.bind(blob);
  blob.arrayBuffer = () => {
    calls.push('read');
    return read();
  };
  return blob;
}

describe('saveFile through the save dialog, as the desktop shell saves', () => {
  afterEach(() => {
    vi.mocked(loadDesktopServices).mockReset();
  });

  it('offers the sanitised name with one filter, then writes the exact bytes to the chosen path', async () => {
    const shell = shellWith('/home/user/Pictures/a_b-tessmora.png');
    const bytes = trackedBlob([1, 2, 3, 250], shell.calls);
    await expect(saveFile(bytes, 'a/b-tessmora.png', 'dialog')).resolves.toBe(true);
    expect(shell.dialogOptions).toEqual([
      { defaultPath: 'a_b-tessmora.png', filters: [{ name: 'PNG', extensions: ['png'] }] },
    ]);
    expect(shell.calls).toEqual(['save', 'read', 'writeFile']);
    expect(shell.written).toEqual([
      { path: '/home/user/Pictures/a_b-tessmora.png', bytes: Uint8Array.from([1, 2, 3, 250]) },
    ]);
  });

  it.each([
    ['cancelled', null],
    ['an empty path', ''],
  ])('completes with false and reads and writes nothing when the dialog returns %s', async (_, path) => {
    const shell = shellWith(path);
    await expect(saveFile(trackedBlob([1], shell.calls), 'tessmora-images.zip', 'dialog')).resolves.toBe(false);
    expect(shell.calls).toEqual(['save']);
  });

  it('rejects with the write failure unchanged', async () => {
    const failure = new Error('permission denied');
    shellWith('/readonly/x.png', failure);
    await expect(saveFile(new Blob([Uint8Array.from([1])]), 'x.png', 'dialog')).rejects.toBe(failure);
  });

  it('rejects when the services cannot be reached', async () => {
    const failure = new Error('module failed to load');
    vi.mocked(loadDesktopServices).mockRejectedValue(failure);
    await expect(saveFile(new Blob([]), 'x.png', 'dialog')).rejects.toBe(failure);
  });
});

describe('saveDialogFilter', () => {
  it.each([
    ['tessmora-images.zip', 'ZIP', 'zip'],
    ['photo.png', 'PNG', 'png'],
    ['PHOTO.PNG', 'PNG', 'PNG'],
    ['photo.final-tessmora.webp', 'WEBP', 'webp'],
    ['noextension', 'NOEXTENSION', 'noextension'],
  ])('%s → %s / %s', (fileName, name, extension) => {
    expect(saveDialogFilter(fileName)).toEqual({ name, extensions: [extension] });
  });
});
