import { describe, expect, it } from 'vitest';
import { fakeFile } from './testing/fakes';
import { derive, initialStudioState, type QueueItem, type StudioState } from './state';

function item(id: number, size: number, withResult = false): QueueItem {
  const file = fakeFile(`item-${id}.png`, size);
  const result = withResult
    ? { width: 1, height: 1, blob: new Blob(['r']), name: `item-${id}-tessmora.webp` }
    : undefined;
  return { id, file, width: 10, height: 10, format: 'png', thumbnail: new Blob(), ...(result ? { result } : {}) };
}

describe('initial state', () => {
  it('starts empty with WebP at quality 82, resize off and an edge text of 1920', () => {
    expect(initialStudioState('de')).toEqual({
      language: 'de',
      items: [],
      format: 'webp',
      quality: 82,
      resize: false,
      maxEdgeText: '1920',
      busy: null,
      notice: null,
      progress: null,
      runPosition: null,
      stopRequested: false,
      dragging: false,
      selectedId: null,
      previewOpen: false,
    });
  });
});

describe('derived values', () => {
  const base = initialStudioState('en');
  const items = [item(3, 100, true), item(5, 250), item(8, 50, true)];

  it.each<[string, number | null, number | null]>([
    ['nothing chosen: the first item', null, 3],
    ['the chosen item', 5, 5],
    ['a chosen item that was removed: the first item', 4, 3],
  ])('selectedItem, %s', (_, selectedId, expected) => {
    expect(derive({ ...base, items, selectedId }).selectedItem?.id).toBe(expected);
  });

  it('has no selected item for an empty queue', () => {
    expect(derive({ ...base, selectedId: 2 }).selectedItem).toBeNull();
  });

  it('lists results in queue order and sums the input sizes', () => {
    const derived = derive({ ...base, items });
    expect(derived.results.map((result) => result.name)).toEqual(['item-3-tessmora.webp', 'item-8-tessmora.webp']);
    expect(derived.totalInputBytes).toBe(400);
  });

  it('shows the progress notice in place of the outcome while both exist', () => {
    const notice = { tone: 'info', text: { kind: 'entry', key: 'imageSaved' } } as const;
    const progress = { tone: 'info', text: { kind: 'entry', key: 'zipPreparing' } } as const;
    expect(derive({ ...base, notice }).shownNotice).toBe(notice);
    expect(derive({ ...base, notice, progress }).shownNotice).toBe(progress);
  });

  it.each<[string, boolean, number]>([
    ['', true, 0],
    ['0', true, 0],
    ['8193', true, 8193],
    ['12.5', true, 12.5],
    ['-4', true, -4],
    ['1', false, 1],
    ['8192', false, 8192],
    ['1e3', false, 1000],
    ['1920', false, 1920],
  ])('the edge text "%s" with resize on is invalid: %s', (maxEdgeText, invalid, value) => {
    const state: StudioState = { ...base, resize: true, maxEdgeText };
    expect(derive(state).edgeInvalid).toBe(invalid);
    expect(derive(state).maxEdgeValue).toBe(value);
    // With resize off the text is not checked at all.
    expect(derive({ ...state, resize: false }).edgeInvalid).toBe(false);
  });
});
