import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build, preview, type PreviewServer } from 'vite';
import { imagemagick } from '../../pipeline/testing/real-encoders';
import { readPamHeader } from '../../pipeline/webp/testing/photos';
import { cwebp } from '../../pipeline/webp/testing/native';
import { launchChromium, type ChromiumSession } from '../../testkit/browser/chromium';

const OUT_DIR = resolve('build/webp-build-test');
const settings = {
  configFile: resolve('vite.config.ts'),
  root: resolve('e2e/browser/webp-build'),
  logLevel: 'error' as const,
};
let server: PreviewServer;
let session: ChromiumSession;

beforeAll(async () => {
  await build({ ...settings, build: { outDir: OUT_DIR, emptyOutDir: true } });
  server = await preview({ ...settings, build: { outDir: OUT_DIR }, preview: { host: '127.0.0.1', port: 0 } });
  session = await launchChromium();
  await session.page.goto(server.resolvedUrls?.local[0] ?? '');
});

afterAll(async () => {
  await session?.close();
  await server?.close();
});

describe('the WebP worker in a production build', () => {
  it('emits the worker, both loaders and both modules as content-tagged assets', () => {
    const assets = readdirSync(join(OUT_DIR, 'assets'));
    for (const pattern of [
      /^webp\.worker-[\w-]+\.js$/,
      /^webp_enc-[\w-]+\.js$/,
      /^webp_enc-[\w-]+\.wasm$/,
      /^webp_enc_simd-[\w-]+\.js$/,
      /^webp_enc_simd-[\w-]+\.wasm$/,
    ]) {
      expect(assets.filter((name) => pattern.test(name))).toHaveLength(1);
    }
    const worker = assets.find((name) => name.startsWith('webp.worker-')) ?? '';
    expect(readFileSync(join(OUT_DIR, 'assets', worker), 'utf8')).not.toContain('data:');
  });

  it('encodes with the built worker as native cwebp does', async () => {
    const pam = imagemagick(['-size', '301x199', 'gradient:teal-orange', '-alpha', 'on', '-depth', '8'], 'PAM:g.pam');
    const { width, height, dataOffset } = readPamHeader(pam);
    await session.page.route('**/__pixels', (route) =>
      route.fulfill({ status: 200, body: Buffer.from(pam.subarray(dataOffset)) }),
    );
    const bytes = (await session.page.evaluate(
      `window.encodeFromUrl('/__pixels', ${width}, ${height}, 82)`,
    )) as number[];
    expect(Buffer.compare(Buffer.from(bytes), cwebp(pam, ['-q', '82', '-m', '4']))).toBe(0);
  });
});
