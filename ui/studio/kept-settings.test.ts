import { describe, expect, it } from 'vitest';
import { keepSettings, keptSettings, SETTINGS_STORAGE_KEY, type SettingsStorage } from './kept-settings';

function memoryStorage(initial?: string): SettingsStorage & { items: Map<string, string> } {
  const items = new Map<string, string>(initial === undefined ? [] : [[SETTINGS_STORAGE_KEY, initial]]);
  return { items, getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

const SET = { format: 'png', quality: 1, resize: true, maxEdgeText: '8192' } as const;

describe('kept settings', () => {
  it('come back as they were kept, under their own key, and nothing else of the state is kept', () => {
    const storage = memoryStorage();
    const state = { ...SET, items: [{ id: 1 }], notice: null };
    keepSettings(state, () => storage);
    expect([...storage.items.keys()]).toEqual(['tessmora:settings']);
    expect(JSON.parse(storage.items.get('tessmora:settings') ?? '')).toEqual(SET);
    expect(keptSettings(() => storage)).toEqual(SET);
  });

  it.each([
    ['nothing kept', undefined],
    ['no JSON', '{format'],
    ['no object', '"png"'],
    ['another format', JSON.stringify({ ...SET, format: 'gif' })],
    ['a quality of 0', JSON.stringify({ ...SET, quality: 0 })],
    ['a quality of 101', JSON.stringify({ ...SET, quality: 101 })],
    ['a fractional quality', JSON.stringify({ ...SET, quality: 82.5 })],
    ['a resize switch that is no boolean', JSON.stringify({ ...SET, resize: 'true' })],
    ['an edge text that is no text', JSON.stringify({ ...SET, maxEdgeText: 1920 })],
    ['an edge text no field makes', JSON.stringify({ ...SET, maxEdgeText: '1'.repeat(33) })],
    ['a missing setting', JSON.stringify({ format: 'png', quality: 50, resize: false })],
  ])('are none for %s', (_, stored) => {
    expect(keptSettings(() => memoryStorage(stored))).toBeNull();
  });

  it('are lost, without a failure, where the storage is refused or full', () => {
    const refused = () => {
      throw new DOMException('refused', 'SecurityError');
    };
    const full: SettingsStorage = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    };
    expect(() => keepSettings(SET, refused)).not.toThrow();
    expect(() => keepSettings(SET, () => full)).not.toThrow();
    expect(keptSettings(refused)).toBeNull();
    expect(keptSettings(() => undefined)).toBeNull();
  });
});
