import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubShellBridge } from '../testing/shell-bridge';
import { writeFile } from './write-file';

describe('writeFile', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('sends the bytes unchanged as the body with the path and default options as headers', async () => {
    const sent = stubShellBridge(async () => undefined);
    const bytes = Uint8Array.from([0x50, 0x4b, 0x03, 0x04, 0x00, 0xff]);
    await expect(writeFile('/home/user/tessmora-images.zip', bytes)).resolves.toBeUndefined();
    expect(sent).toHaveLength(1);
    expect(sent[0]?.command).toBe('fs/write-file');
    expect(sent[0]?.payload).toBe(bytes);
    expect(sent[0]?.headers).toEqual({ path: '%2Fhome%2Fuser%2Ftessmora-images.zip', options: 'undefined' });
  });

  it.each([
    ['non-ASCII letters', '/home/jürgen/Café-tessmora.jpg', '%2Fhome%2Fj%C3%BCrgen%2FCaf%C3%A9-tessmora.jpg'],
    ['CJK', '/tmp/写真.png', '%2Ftmp%2F%E5%86%99%E7%9C%9F.png'],
    ['a character outside the BMP', '/tmp/📷.webp', '%2Ftmp%2F%F0%9F%93%B7.webp'],
    ['a percent sign', '/tmp/100%.zip', '%2Ftmp%2F100%25.zip'],
    ['spaces and plus', '/tmp/a b+c.zip', '%2Ftmp%2Fa%20b%2Bc.zip'],
    ['line breaks that would end a header', '/tmp/a\r\nb.zip', '%2Ftmp%2Fa%0D%0Ab.zip'],
    ['wildcards and brackets', '/tmp/*?[1].zip', '%2Ftmp%2F*%3F%5B1%5D.zip'],
  ])('percent-encodes the path header over UTF-8: %s', async (_, path, header) => {
    const sent = stubShellBridge(async () => undefined);
    await writeFile(path, new Uint8Array());
    expect(sent[0]?.headers?.path).toBe(header);
    expect(header).toMatch(/^[\x21-\x7e]*$/);
    expect(decodeURIComponent(header)).toBe(path);
  });

  it('rejects without sending when the path holds a lone surrogate', async () => {
    const sent = stubShellBridge(async () => undefined);
    await expect(writeFile('/tmp/\ud800.zip', new Uint8Array())).rejects.toThrow(URIError);
    expect(sent).toEqual([]);
  });

  it("rejects with the shell's failure text", async () => {
    stubShellBridge(() => Promise.reject(new Error('forbidden path: /home/user/.bashrc')));
    const written = writeFile('/home/user/.bashrc', new Uint8Array([1]));
    await expect(written).rejects.toThrow('forbidden path: /home/user/.bashrc');
  });
});
