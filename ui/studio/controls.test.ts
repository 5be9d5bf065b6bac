import { describe, expect, it } from 'vitest';
import type { FileDragEvent } from './controller-api';
import {
  fakeFile,
  fakeWorld,
  holdInspections,
  importSized,
  rowErrorText,
  shownNoticeText,
  studioIn,
} from './testing/fakes';

function dragEvent(types: string[], files: File[] = []): FileDragEvent & { prevented: boolean } {
  const event = {
    prevented: false,
    dataTransfer: { types, files: files as unknown as FileList, dropEffect: 'move' as DataTransfer['dropEffect'] },
    preventDefault() {
      event.prevented = true;
    },
  };
  return event;
}

describe('drag handling on the drop zone', () => {
  it('counts enters and leaves so that moving over the button keeps the zone marked', () => {
    const studio = studioIn(fakeWorld());
    const enter = dragEvent(['Files']);
    studio.dragEnter(enter);
    studio.dragEnter(dragEvent(['Files']));
    expect(enter.prevented).toBe(true);
    expect(studio.state.dragging).toBe(true);
    studio.dragLeave();
    expect(studio.state.dragging).toBe(true);
    studio.dragLeave();
    expect(studio.state.dragging).toBe(false);
    // Never below 0: one more leave, then one enter marks the zone again and one leave clears it.
    studio.dragLeave();
    studio.dragEnter(dragEvent(['Files']));
    studio.dragLeave();
    expect(studio.state.dragging).toBe(false);
  });

  it('ignores a drag that carries no files', () => {
    const studio = studioIn(fakeWorld());
    const enter = dragEvent(['text/uri-list']);
    const over = dragEvent(['text/plain']);
    studio.dragEnter(enter);
    studio.dragOver(over);
    expect([enter.prevented, over.prevented, studio.state.dragging]).toEqual([false, false, false]);
    expect(over.dataTransfer?.dropEffect).toBe('move');
  });

  it('offers copy while idle and none while an operation runs, and does not mark the zone then', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const idle = dragEvent(['Files']);
    studio.dragOver(idle);
    expect([idle.prevented, idle.dataTransfer?.dropEffect]).toEqual([true, 'copy']);
    const inspecting = holdInspections(world);
    const importing = studio.importFiles([fakeFile('slow.png')]);
    const busy = dragEvent(['Files']);
    studio.dragOver(busy);
    const enter = dragEvent(['Files']);
    studio.dragEnter(enter);
    expect([busy.prevented, busy.dataTransfer?.dropEffect]).toEqual([true, 'none']);
    expect([enter.prevented, studio.state.dragging]).toEqual([true, false]);
    // A drop now is dropped by the guard.
    await studio.drop(dragEvent(['Files'], [fakeFile('dropped.png')]));
    inspecting.release();
    await importing;
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['slow.png']);
  });

  it('imports the dropped files, clears the mark and resets the count', async () => {
    const studio = studioIn(fakeWorld());
    studio.dragEnter(dragEvent(['Files']));
    studio.dragEnter(dragEvent(['Files']));
    const drop = dragEvent(['Files'], [fakeFile('a.png'), fakeFile('b.png')]);
    await studio.drop(drop);
    expect(drop.prevented).toBe(true);
    expect(studio.state.dragging).toBe(false);
    expect(studio.state.items).toHaveLength(2);
    studio.dragEnter(dragEvent(['Files']));
    studio.dragLeave();
    expect(studio.state.dragging).toBe(false);
  });

  it.each([
    ['a drop of text', dragEvent(['text/plain'])],
    ['a drop without data', { dataTransfer: null, preventDefault() {} }],
  ])('does nothing for %s', async (_, event) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const changes: boolean[] = [];
    studio.subscribe(() => changes.push(studio.state.busy !== null));
    studio.dragEnter(event);
    studio.dragOver(event);
    await studio.drop(event);
    expect(changes).not.toContain(true);
    expect(world.inspected).toEqual([]);
  });
});

describe('the window-wide guard', () => {
  function windowEvent(type: string, types: string[]): Event {
    const event = new Event(type, { cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { types, dropEffect: 'copy' } });
    return event;
  }

  const dropEffect = (event: Event) => (event as DragEvent).dataTransfer?.dropEffect;

  it('refuses a file drag beside the drop zone, and leaves one the zone took as it was', () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    studio.start();
    const beside = windowEvent('dragover', ['Files']);
    world.window.dispatchEvent(beside);
    const taken = windowEvent('dragover', ['Files']);
    taken.preventDefault();
    world.window.dispatchEvent(taken);
    studio.stop();
    expect([dropEffect(beside), dropEffect(taken)]).toEqual(['none', 'copy']);
  });

  it('prevents file drag-over and drop anywhere from start to stop, and nothing else', () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    const before = windowEvent('drop', ['Files']);
    world.window.dispatchEvent(before);
    studio.start();
    const cases = [
      [windowEvent('dragover', ['Files']), true],
      [windowEvent('drop', ['Files']), true],
      [windowEvent('drop', ['text/uri-list']), false],
      [windowEvent('dragenter', ['Files']), false],
    ] as const;
    for (const [event] of cases) world.window.dispatchEvent(event);
    studio.stop();
    const after = windowEvent('drop', ['Files']);
    world.window.dispatchEvent(after);
    expect(cases.map(([event]) => event.defaultPrevented)).toEqual(cases.map(([, prevented]) => prevented));
    expect([before.defaultPrevented, after.defaultPrevented]).toEqual([false, false]);
    expect(world.applied).toEqual(['en']);
  });
});

describe('the file picker', () => {
  it('opens from the drop button, imports each choice and resets itself', async () => {
    const studio = studioIn(fakeWorld());
    let clicks = 0;
    const picker = { files: [fakeFile('a.png')], value: 'C:\\fakepath\\a.png', click: () => clicks++ };
    studio.setFilePicker(picker as unknown as HTMLInputElement);
    studio.openFilePicker();
    expect(clicks).toBe(1);
    await studio.filesChosen();
    expect(picker.value).toBe('');
    picker.value = 'C:\\fakepath\\a.png';
    await studio.filesChosen();
    expect(studio.state.items.map((item) => item.file.name)).toEqual(['a.png', 'a.png']);
  });
});

describe('settings, selection and preview', () => {
  it('a setting change removes every result, every row error and the notice', async () => {
    const world = fakeWorld();
    world.convertFailures.set('photo-2.png', 'decode');
    const studio = studioIn(world);
    await importSized(studio, 2);
    await studio.convertAll();
    expect(rowErrorText(studio, 1)).not.toBeNull();
    studio.changeSetting({ quality: 83 });
    expect(studio.state.quality).toBe(83);
    expect(studio.state.items.map((item) => 'result' in item || 'error' in item)).toEqual([false, false]);
    expect(studio.derived.shownNotice).toBeNull();
  });

  it('selects an item, also while an operation runs, and opens and closes the preview', async () => {
    const studio = studioIn(fakeWorld());
    await importSized(studio, 2);
    const converting = studio.convertAll();
    studio.selectItem(2);
    studio.openPreview();
    expect([studio.derived.selectedItem?.id, studio.state.previewOpen]).toEqual([2, true]);
    await converting;
    studio.closePreview();
    expect(studio.state.previewOpen).toBe(false);
  });
});

describe('removing and clearing', () => {
  // Rows as the list renders them: each row's first button is its thumbnail button.
  function rows(ids: number[]) {
    const focused: string[] = [];
    const made = ids.map((id) => ({ id, thumbnail: { focus: () => focused.push(`thumbnail ${id}`) } }));
    interface Row {
      readonly nextElementSibling: Row | null;
      readonly previousElementSibling: Row | null;
      querySelector(selector: string): { focus(): void } | null;
    }
    const elements: Row[] = made.map((row, index) => ({
      get nextElementSibling() {
        return elements[index + 1] ?? null;
      },
      get previousElementSibling() {
        return elements[index - 1] ?? null;
      },
      querySelector: (selector: string) => (selector === 'button' ? row.thumbnail : null),
    }));
    const removeButton = (id: number) =>
      ({
        closest: (selector: string) => (selector === '.file-row' ? (elements[ids.indexOf(id)] ?? null) : null),
      }) as unknown as HTMLElement;
    return { focused, removeButton };
  }

  it.each<[string, number[], number, string]>([
    ['a middle row: the next row', [1, 2, 3], 2, 'thumbnail 3'],
    ['the last row: the previous row', [1, 2, 3], 3, 'thumbnail 2'],
    ['the only row: the drop button', [1], 1, 'drop button'],
  ])('focus after removing %s', async (_, ids, removed, target) => {
    const studio = studioIn(fakeWorld());
    await importSized(studio, ids.length);
    const { focused, removeButton } = rows(ids);
    studio.setDropButton({ focus: () => focused.push('drop button') } as unknown as HTMLElement);
    studio.removeItem(removed, removeButton(removed));
    expect(studio.state.items.map((item) => item.id)).toEqual(ids.filter((id) => id !== removed));
    // Focus waits until the screen has drawn the shorter queue, and moves once.
    expect(focused).toEqual([]);
    studio.screenDrawn();
    studio.screenDrawn();
    expect(focused).toEqual([target]);
  });

  it('keeps the notice and the selection when an item is removed; the selection falls back to the first', async () => {
    const studio = studioIn(fakeWorld());
    await importSized(studio, 3);
    studio.selectItem(2);
    studio.removeItem(2, { closest: () => null } as unknown as HTMLElement);
    expect(shownNoticeText(studio)).toBe('3 images added.');
    expect([studio.state.selectedId, studio.derived.selectedItem?.id]).toEqual([2, 1]);
  });

  it('clears the queue, the selection and the notice, focuses the drop button and keeps counting ids', async () => {
    const studio = studioIn(fakeWorld());
    let focused = 0;
    studio.setDropButton({ focus: () => focused++ } as unknown as HTMLElement);
    await importSized(studio, 3);
    studio.selectItem(3);
    studio.screenDrawn();
    studio.clearQueue();
    expect([studio.state.items, studio.state.selectedId, studio.derived.shownNotice, focused]).toEqual([
      [],
      null,
      null,
      0,
    ]);
    studio.screenDrawn();
    studio.screenDrawn();
    expect(focused).toBe(1);
    await importSized(studio, 1);
    expect(studio.state.items[0]?.id).toBe(4);
  });
});

describe('before the screen has registered its elements', () => {
  it('opening the picker, removing, clearing and stopping do nothing more than their state change', async () => {
    const studio = studioIn(fakeWorld());
    await importSized(studio, 1);
    studio.openFilePicker();
    await studio.filesChosen();
    studio.removeItem(1, { closest: () => null } as unknown as HTMLElement);
    studio.clearQueue();
    studio.screenDrawn();
    studio.stop();
    expect(studio.state.items).toEqual([]);
  });
});

describe('subscribers', () => {
  it('are told of every change until they unsubscribe', () => {
    const studio = studioIn(fakeWorld());
    let told = 0;
    const unsubscribe = studio.subscribe(() => told++);
    studio.openPreview();
    unsubscribe();
    studio.closePreview();
    expect(told).toBe(1);
  });
});

describe('language', () => {
  it('re-words an import error list already on screen but keeps the file names', async () => {
    const world = fakeWorld();
    world.inspectFailures.set('Urlaub.txt', 'unsupported');
    const studio = studioIn(world);
    await studio.importFiles([fakeFile('Urlaub.txt'), fakeFile('big.png', 40 * 1024 * 1024)]);
    expect(shownNoticeText(studio)).toBe(
      'Urlaub.txt · Choose a JPG, PNG or WebP image.\nbig.png · This file exceeds the 32 MiB limit.',
    );
    studio.changeLanguage('de');
    expect(shownNoticeText(studio)).toBe(
      'Urlaub.txt · Wähle ein JPG-, PNG- oder WebP-Bild.\nbig.png · Die Datei ist größer als 32 MiB.',
    );
    expect(world.remembered).toEqual(['de']);
    expect(world.applied).toEqual(['de']);
  });
});

describe('after the shell loaded the studio again', () => {
  it.each([
    [null, null, null],
    [
      'crashed',
      'Tessmora stopped unexpectedly and was restarted. The image queue was emptied.',
      'Tessmora wurde unerwartet beendet und neu gestartet. Die Bilderliste wurde geleert.',
    ],
    [
      'memory',
      'Tessmora ran out of memory and was restarted. The image queue was emptied. Try fewer or smaller images.',
      'Tessmora hatte nicht genug Arbeitsspeicher und wurde neu gestartet. Die Bilderliste wurde geleert. Versuche es mit weniger oder kleineren Bildern.',
    ],
  ] as const)('tells why it starts empty (%s), in the active language', (reason, english, german) => {
    const world = fakeWorld();
    world.restart = reason;
    const studio = studioIn(world);
    expect(shownNoticeText(studio)).toBe(english);
    expect(studio.derived.shownNotice?.tone ?? null).toBe(reason ? 'error' : null);
    studio.changeLanguage('de');
    expect(shownNoticeText(studio)).toBe(german);
  });

  const SET = { format: 'jpeg', quality: 64, resize: true, maxEdgeText: '1280' } as const;

  it.each([
    ['crashed', SET],
    ['memory', SET],
    [null, { format: 'webp', quality: 82, resize: false, maxEdgeText: '1920' }],
  ] as const)(
    'comes back with the output settings as they were set (%s), a first load with the defaults',
    (reason, expected) => {
      const world = fakeWorld();
      world.restart = reason;
      world.keptSettings = SET;
      const { format, quality, resize, maxEdgeText } = studioIn(world).state;
      expect({ format, quality, resize, maxEdgeText }).toEqual(expected);
    },
  );

  it('keeps the output settings at every change', () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    studio.changeSetting({ format: 'png' });
    studio.changeSetting({ quality: 40 });
    studio.changeSetting({ resize: true });
    studio.changeSetting({ maxEdgeText: '640' });
    expect(world.keptSettings).toEqual({ format: 'png', quality: 40, resize: true, maxEdgeText: '640' });
  });
});

describe('focus after an operation', () => {
  // A control as the fake document knows it, with the focus moves it got.
  const control = (name: string, moves: string[]) => ({ focus: () => moves.push(name) }) as unknown as HTMLElement;

  it.each<[string, 'lost' | 'kept' | 'moved', string[]]>([
    ['goes back to the control that had it, when the operation took it away', 'lost', ['convert']],
    ['stays on the control that kept it', 'kept', []],
    ['stays where the user put it meanwhile', 'moved', []],
  ])('%s', async (_, meanwhile, moves) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 1);
    const made: string[] = [];
    const convertButton = control('convert', made);
    world.focused = convertButton;
    world.conversionGate = async () => {
      // Disabled while the run goes on, the button loses the focus; or the user puts it on the language select.
      if (meanwhile === 'lost') world.focused = null;
      if (meanwhile === 'moved') world.focused = control('language', made);
    };
    await studio.convertAll();
    expect(made).toEqual([]);
    studio.screenDrawn();
    studio.screenDrawn();
    expect(made).toEqual(moves);
  });
});
