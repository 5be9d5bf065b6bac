import { IMAGE_FORMATS, type ImageFormat } from '../../pipeline/formats';
import { MAX_QUALITY, MIN_QUALITY, type StudioState } from './state';

// The output settings as the user last set them, kept for the studio that the desktop shell loads again after its
// web content process ended: that studio comes back as it was set. They live in the web view's session storage,
// which the engine keeps with the view, across such an end, and which no later run of the program sees (only the
// language outlives a run). In a browser nothing loads the studio again, so nothing is taken back there.

export const SETTINGS_STORAGE_KEY = 'tessmora:settings';

export type KeptSettings = Pick<StudioState, 'format' | 'quality' | 'resize' | 'maxEdgeText'>;

export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// Storage is reached through a function because merely touching the web view's storage throws where it is refused.
export type SettingsStorageSource = () => SettingsStorage | undefined;

const browserSessionStorage: SettingsStorageSource = () => globalThis.sessionStorage;

// The maximum-edge field holds a number as typed; anything longer is no text that field made.
const MAX_EDGE_TEXT_LENGTH = 32;

// A storage that is missing, full or refused only loses the settings.
export function keepSettings(settings: KeptSettings, storage: SettingsStorageSource = browserSessionStorage): void {
  const { format, quality, resize, maxEdgeText } = settings;
  try {
    storage()?.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ format, quality, resize, maxEdgeText }));
  } catch {
    // The settings still hold for this page.
  }
}

// The kept settings, or null when there are none or they are not what keepSettings writes.
export function keptSettings(storage: SettingsStorageSource = browserSessionStorage): KeptSettings | null {
  let kept: unknown;
  try {
    kept = JSON.parse(storage()?.getItem(SETTINGS_STORAGE_KEY) ?? 'null');
  } catch {
    return null;
  }
  if (typeof kept !== 'object' || kept === null) return null;
  const { format, quality, resize, maxEdgeText } = kept as Record<string, unknown>;
  const valid =
    IMAGE_FORMATS.includes(format as ImageFormat) &&
    Number.isInteger(quality) &&
    (quality as number) >= MIN_QUALITY &&
    (quality as number) <= MAX_QUALITY &&
    typeof resize === 'boolean' &&
    typeof maxEdgeText === 'string' &&
    maxEdgeText.length <= MAX_EDGE_TEXT_LENGTH;
  return valid ? { format: format as ImageFormat, quality: quality as number, resize, maxEdgeText } : null;
}
