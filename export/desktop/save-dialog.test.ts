import { afterEach, describe, expect, it, vi } from 'vitest';
import { save } from './save-dialog';
import { stubShellBridge } from '../testing/shell-bridge';

const options = { defaultPath: 'tessmora-images.zip', filters: [{ name: 'ZIP', extensions: ['zip'] }] };

describe('save', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('sends the options as the named argument and resolves with the chosen path', async () => {
    const sent = stubShellBridge(async () => '/home/user/tessmora-images.zip');
    await expect(save(options)).resolves.toBe('/home/user/tessmora-images.zip');
    expect(sent).toEqual([{ command: 'dialog/save', payload: { options }, headers: undefined }]);
  });

  it('resolves with null when the user cancelled', async () => {
    stubShellBridge(async () => null);
    await expect(save(options)).resolves.toBeNull();
  });

  it.each([
    ['nothing', undefined],
    ['a number', 1],
    ['an object', { path: '/x' }],
  ])('rejects a reply of %s instead of taking it for a cancel', async (_, reply) => {
    stubShellBridge(async () => reply);
    await expect(save(options)).rejects.toThrow('the save dialog replied neither a path nor null');
  });
});
