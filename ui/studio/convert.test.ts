import { describe, expect, it } from 'vitest';
import {
  deferred,
  fakeFile,
  fakeWorld,
  importSized,
  MIB,
  rowErrorText,
  shownNoticeText,
  studioIn,
  type Failure,
} from './testing/fakes';

describe('convertAll', () => {
  it('converts every item with the settings fixed once and ends with an info notice', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 3);
    studio.changeSetting({ format: 'jpeg' });
    studio.changeSetting({ quality: 40 });
    await studio.convertAll();
    expect(world.converted.map((call) => call.name)).toEqual(['photo-1.png', 'photo-2.png', 'photo-3.png']);
    for (const call of world.converted) expect(call.settings).toEqual({ format: 'jpeg', quality: 40, maxEdge: null });
    expect(studio.derived.results).toHaveLength(3);
    expect(studio.derived.shownNotice?.tone).toBe('info');
    expect(shownNoticeText(studio)).toBe('Converted 3 of 3 images.');
    expect([world.runsStarted, world.runsFinished]).toEqual([1, 1]);
  });

  it.each<[string, boolean, string, number | null]>([
    ['resize off ignores even an invalid edge text', false, '0', null],
    ['resize on takes the edge', true, '1200', 1200],
    ['an exponent is a whole number too', true, '2e3', 2000],
  ])('%s', async (_, resize, maxEdgeText, maxEdge) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 1);
    studio.changeSetting({ resize });
    studio.changeSetting({ maxEdgeText });
    await studio.convertAll();
    expect(world.converted[0]?.settings.maxEdge).toBe(maxEdge);
  });

  it.each([[''], ['0'], ['8193'], ['12.5']])('does nothing while the edge text "%s" is invalid', async (text) => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 1);
    studio.changeSetting({ resize: true });
    studio.changeSetting({ maxEdgeText: text });
    await studio.convertAll();
    expect(world.converted).toEqual([]);
    expect(studio.state.busy).toBeNull();
  });

  it('does nothing for an empty queue', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await studio.convertAll();
    expect(world.runsStarted).toBe(0);
    expect(studio.derived.shownNotice).toBeNull();
  });

  it('starts nothing for a second request in the same turn', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 2);
    await Promise.all([studio.convertAll(), studio.convertAll()]);
    expect(world.converted).toHaveLength(2);
    expect(world.runsStarted).toBe(1);
  });

  it('drops an import asked for while a run goes on', async () => {
    const world = fakeWorld();
    const gate = deferred<void>();
    world.conversionGate = () => gate.promise;
    const studio = studioIn(world);
    await importSized(studio, 1);
    const run = studio.convertAll();
    await studio.importFiles([fakeFile('late.png')]);
    expect(world.inspected).not.toContain('late.png');
    gate.resolve();
    await run;
    expect(studio.state.items).toHaveLength(1);
  });

  it('shows each result as it arrives and progress per item', async () => {
    const world = fakeWorld();
    const gates = [deferred<void>(), deferred<void>()];
    let call = 0;
    world.conversionGate = () => gates[call++]!.promise;
    const studio = studioIn(world);
    await importSized(studio, 2);
    const run = studio.convertAll();
    expect(shownNoticeText(studio)).toBe('Converting image 1 of 2…');
    expect(studio.state.busy).toBe('convert');
    gates[0]!.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(studio.state.items[0]?.result).toBeDefined();
    expect(studio.state.items[1]?.result).toBeUndefined();
    expect(shownNoticeText(studio)).toBe('Converting image 2 of 2…');
    gates[1]!.resolve();
    await run;
    expect(studio.state.busy).toBeNull();
    expect(studio.state.progress).toBeNull();
  });

  it('marks the item whose result would pass 160 MiB, converts later smaller ones and ends in the error tone', async () => {
    const world = fakeWorld();
    world.resultSizes.set('photo-1.png', 100 * MIB);
    world.resultSizes.set('photo-2.png', 61 * MIB);
    world.resultSizes.set('photo-3.png', 60 * MIB);
    const studio = studioIn(world);
    await importSized(studio, 3);
    await studio.convertAll();
    expect(studio.state.items.map((item) => Boolean(item.result))).toEqual([true, false, true]);
    expect(rowErrorText(studio, 1)).toBe('The output queue is full (160 MiB). Try a smaller batch or resolution.');
    expect(studio.derived.shownNotice?.tone).toBe('error');
    expect(shownNoticeText(studio)).toBe('Converted 2 of 3 images.');
  });

  it('allows results of exactly 160 MiB in all', async () => {
    const world = fakeWorld();
    world.resultSizes.set('photo-1.png', 100 * MIB);
    world.resultSizes.set('photo-2.png', 60 * MIB);
    const studio = studioIn(world);
    await importSized(studio, 2);
    await studio.convertAll();
    expect(shownNoticeText(studio)).toBe('Converted 2 of 2 images.');
  });

  it.each<[Failure, string, string]>([
    [
      'webpEncode',
      'The WebP encoder could not process this image. Try a smaller size.',
      'Das Bild konnte nicht als WebP gespeichert werden. Wähle eine kleinere Auflösung.',
    ],
    [
      'format',
      'The selected format cannot be saved on this device.',
      'Das gewählte Format kann auf diesem Gerät nicht gespeichert werden.',
    ],
    ['other', 'Could not convert this image.', 'Dieses Bild konnte nicht konvertiert werden.'],
  ])('stores a %s failure on its item and goes on', async (failure, english, german) => {
    const world = fakeWorld();
    world.convertFailures.set('photo-1.png', failure);
    const studio = studioIn(world);
    await importSized(studio, 2);
    await studio.convertAll();
    expect(rowErrorText(studio, 0)).toBe(english);
    expect(studio.state.items[0]?.result).toBeUndefined();
    expect(studio.state.items[1]?.result).toBeDefined();
    expect(shownNoticeText(studio)).toBe('Converted 1 of 2 images.');
    studio.changeLanguage('de');
    expect(rowErrorText(studio, 0)).toBe(german);
    expect(shownNoticeText(studio)).toBe('1 von 2 Bildern konvertiert.');
  });

  it('finishes the run after its last conversion even when that one failed', async () => {
    const world = fakeWorld();
    world.convertFailures.set('photo-2.png', 'webpStart');
    const studio = studioIn(world);
    await importSized(studio, 2);
    await studio.convertAll();
    expect(world.runsFinished).toBe(1);
  });

  it('clears earlier results and errors when a new run starts', async () => {
    const world = fakeWorld();
    world.convertFailures.set('photo-2.png', 'decode');
    const studio = studioIn(world);
    await importSized(studio, 2);
    await studio.convertAll();
    world.convertFailures.clear();
    const gate = deferred<void>();
    world.conversionGate = () => gate.promise;
    const run = studio.convertAll();
    expect(studio.state.items.map((item) => [item.result, item.error])).toEqual([
      [undefined, undefined],
      [undefined, undefined],
    ]);
    gate.resolve();
    await run;
  });

  it('reports a failure that escapes the workflow as operationError and ends the operation', async () => {
    const world = fakeWorld();
    world.deps.startConversionRun = () => {
      throw new Error('no worker today');
    };
    const studio = studioIn(world);
    await importSized(studio, 1);
    await studio.convertAll();
    expect(shownNoticeText(studio)).toBe('The operation could not be completed.');
    expect(studio.state.busy).toBeNull();
    // The guard is free again.
    await studio.importFiles([fakeFile('next.png')]);
    expect(studio.state.items).toHaveLength(2);
  });
});

describe('progress fill and stop control', () => {
  // A run whose conversions each wait for the test; `settle(i)` ends the i-th (from 0) and lets the run move on.
  function gatedRun(world: ReturnType<typeof fakeWorld>, count: number) {
    const gates = Array.from({ length: count }, () => deferred<void>());
    let call = 0;
    world.conversionGate = () => gates[call++]!.promise;
    return async (index: number) => {
      gates[index]!.resolve();
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
  }

  it('fills the convert button by the item in hand and empties it when the run ends', async () => {
    const world = fakeWorld();
    const settle = gatedRun(world, 4);
    const studio = studioIn(world);
    await importSized(studio, 4);
    expect([studio.state.runPosition, studio.derived.runFill]).toEqual([null, 0]);
    const run = studio.convertAll();
    const fills: number[] = [studio.derived.runFill];
    for (const index of [0, 1, 2]) {
      await settle(index);
      fills.push(studio.derived.runFill);
    }
    expect(fills).toEqual([0.25, 0.5, 0.75, 1]);
    expect(studio.state.runPosition).toEqual({ item: 4, of: 4 });
    await settle(3);
    await run;
    expect([studio.state.runPosition, studio.derived.runFill]).toEqual([null, 0]);
  });

  it.each<[string, Failure | null, 'info' | 'error', string, string]>([
    [
      'every handled item converted',
      null,
      'info',
      'Stopped. Converted 2 of 4 images.',
      'Gestoppt. 2 von 4 Bildern konvertiert.',
    ],
    [
      'a handled item failed',
      'decode',
      'error',
      'Stopped. Converted 1 of 4 images.',
      'Gestoppt. 1 von 4 Bildern konvertiert.',
    ],
  ])(
    'stops after the item in hand, keeps its results and says how many were converted: %s',
    async (_, failure, tone, english, german) => {
      const world = fakeWorld();
      if (failure) world.convertFailures.set('photo-1.png', failure);
      const settle = gatedRun(world, 4);
      const studio = studioIn(world);
      await importSized(studio, 4);
      const run = studio.convertAll();
      await settle(0);
      studio.stopConversion();
      expect(studio.state.stopRequested).toBe(true);
      // The item in hand goes on and its progress text stays.
      expect(shownNoticeText(studio)).toBe('Converting image 2 of 4…');
      await settle(1);
      await run;
      expect(world.converted.map((call) => call.name)).toEqual(['photo-1.png', 'photo-2.png']);
      expect(studio.state.items.map((item) => Boolean(item.result))).toEqual([!failure, true, false, false]);
      expect(studio.state.items.slice(2).map((item) => item.error)).toEqual([undefined, undefined]);
      expect([world.runsStarted, world.runsFinished]).toEqual([1, 1]);
      expect(studio.state.busy).toBeNull();
      expect(studio.state.stopRequested).toBe(false);
      expect(studio.derived.shownNotice?.tone).toBe(tone);
      expect(shownNoticeText(studio)).toBe(english);
      studio.changeLanguage('de');
      expect(shownNoticeText(studio)).toBe(german);
    },
  );

  it('ends a run stopped during its last item as a whole run', async () => {
    const world = fakeWorld();
    const settle = gatedRun(world, 2);
    const studio = studioIn(world);
    await importSized(studio, 2);
    const run = studio.convertAll();
    await settle(0);
    studio.stopConversion();
    await settle(1);
    await run;
    expect(shownNoticeText(studio)).toBe('Converted 2 of 2 images.');
  });

  it('does nothing outside a conversion, so a later run converts every item', async () => {
    const world = fakeWorld();
    const studio = studioIn(world);
    await importSized(studio, 2);
    studio.stopConversion();
    expect(studio.state.stopRequested).toBe(false);
    const gate = deferred<void>();
    world.conversionGate = () => gate.promise;
    const importing = studio.importFiles([fakeFile('late.png')]);
    studio.stopConversion();
    expect(studio.state.stopRequested).toBe(false);
    gate.resolve();
    await importing;
    await studio.convertAll();
    expect(shownNoticeText(studio)).toBe('Converted 3 of 3 images.');
  });

  it('moves focus to the convert button once the stopped run has ended and the button is enabled again', async () => {
    const world = fakeWorld();
    const settle = gatedRun(world, 3);
    const studio = studioIn(world);
    await importSized(studio, 3);
    const button = {
      disabled: true,
      focused: 0,
      focus() {
        this.focused += 1;
      },
    };
    studio.setConvertButton(button as unknown as HTMLElement);
    const run = studio.convertAll();
    studio.stopConversion();
    studio.screenDrawn();
    expect(button.focused).toBe(0);
    await settle(0);
    await run;
    studio.screenDrawn();
    expect(button.focused).toBe(0);
    button.disabled = false;
    studio.screenDrawn();
    studio.screenDrawn();
    expect(button.focused).toBe(1);
  });
});
