import { describe, expect, it } from 'vitest';
import { browserHost, desktopHost } from '../../shell-bridge/host';
import { deferred, fakeWorld, importSized, shownNoticeText, studioIn } from './testing/fakes';

async function studioWithResults(count: number, desktop = true) {
  const world = fakeWorld();
  world.host = desktop ? desktopHost : browserHost;
  const studio = studioIn(world);
  await importSized(studio, count);
  await studio.convertAll();
  return { world, studio };
}

describe('saving', () => {
  it.each<[string, boolean, 'one' | 'all', string]>([
    ['one result inside the desktop shell', true, 'one', 'Image saved.'],
    ['one result in a browser', false, 'one', 'Image download started.'],
    ['all results inside the desktop shell', true, 'all', 'ZIP archive saved.'],
    ['all results in a browser', false, 'all', 'ZIP download started.'],
  ])('%s', async (_, desktop, what, notice) => {
    const { world, studio } = await studioWithResults(2, desktop);
    const result = studio.derived.results[0]!;
    await (what === 'one' ? studio.saveResult(result) : studio.saveAll());
    expect(studio.derived.shownNotice?.tone).toBe('info');
    expect(shownNoticeText(studio)).toBe(notice);
    expect(world.saved.map((save) => save.name)).toEqual([what === 'one' ? result.name : 'tessmora-images.zip']);
  });

  it('packs every result in queue order into the archive', async () => {
    const { world, studio } = await studioWithResults(3);
    await studio.saveAll();
    expect(world.archived).toEqual([studio.derived.results]);
  });

  it.each([['one'], ['all']])('leaves no notice at all when the save dialog of %s is dismissed', async (what) => {
    const { world, studio } = await studioWithResults(2);
    world.saveAnswer = false;
    expect(shownNoticeText(studio)).toBe('Converted 2 of 2 images.');
    await (what === 'one' ? studio.saveResult(studio.derived.results[0]!) : studio.saveAll());
    expect(studio.derived.shownNotice).toBeNull();
  });

  it.each<[string, 'save' | 'archive']>([
    ['the write fails', 'save'],
    ['the archive cannot be built', 'archive'],
  ])('reports saveError when %s, and keeps queue and results', async (_, failing) => {
    const { world, studio } = await studioWithResults(2);
    if (failing === 'save') world.saveAnswer = 'fail';
    else world.archiveFails = true;
    const items = studio.state.items;
    await studio.saveAll();
    expect(studio.derived.shownNotice?.tone).toBe('error');
    expect(shownNoticeText(studio)).toBe('The file could not be saved. Check the destination and try again.');
    expect(studio.state.items).toBe(items);
    if (failing === 'archive') expect(world.saved).toEqual([]);
  });

  it('shows zipPreparing while the archive is built and saved, and nothing while one result is saved', async () => {
    const { world, studio } = await studioWithResults(2);
    const answer = deferred<boolean>();
    world.deps.saveFile = () => answer.promise;
    const all = studio.saveAll();
    expect(studio.state.busy).toBe('save');
    expect(shownNoticeText(studio)).toBe('Preparing the ZIP archive…');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(shownNoticeText(studio)).toBe('Preparing the ZIP archive…');
    answer.resolve(true);
    await all;
    expect(studio.state.progress).toBeNull();

    const again = deferred<boolean>();
    world.deps.saveFile = () => again.promise;
    const one = studio.saveResult(studio.derived.results[0]!);
    expect(studio.state.busy).toBe('save');
    expect(studio.derived.shownNotice).toBeNull();
    again.resolve(true);
    await one;
  });
});
