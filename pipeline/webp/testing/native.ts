import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import type { WebpBuild, WebpEncoderModule, WebpModuleFactory } from '../encoder-module';

const MODULE_FILES: Record<WebpBuild, string> = { plain: 'webp_enc', simd: 'webp_enc_simd' };

// Node has neither window nor worker, but the loader runs anywhere once it is handed the module's bytes.
export async function loadWebpEncoderInNode(build: WebpBuild): Promise<WebpEncoderModule> {
  const base = resolve('build/webp', MODULE_FILES[build]);
  const loader = (await import(/* @vite-ignore */ pathToFileURL(`${base}.js`).href)) as { default: WebpModuleFactory };
  return await loader.default({ wasmBinary: new Uint8Array(readFileSync(`${base}.wasm`)) });
}

function inTemporaryFolder<T>(use: (folder: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), 'tessmora-webp-'));
  try {
    return use(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Native libwebp through Debian's cwebp, from a PAM file.
export function cwebp(pam: Uint8Array, args: string[]): Uint8Array {
  return inTemporaryFolder((folder) => {
    writeFileSync(join(folder, 'in.pam'), pam);
    execFileSync('cwebp', ['-quiet', ...args, join(folder, 'in.pam'), '-o', join(folder, 'out.webp')]);
    return new Uint8Array(readFileSync(join(folder, 'out.webp')));
  });
}

// Decodes a WebP file with Debian's dwebp into PAM.
export function dwebpToPam(webp: Uint8Array): Uint8Array {
  return inTemporaryFolder((folder) => {
    writeFileSync(join(folder, 'in.webp'), webp);
    execFileSync('dwebp', ['-quiet', join(folder, 'in.webp'), '-pam', '-o', join(folder, 'out.pam')]);
    return new Uint8Array(readFileSync(join(folder, 'out.pam')));
  });
}

// cwebp's version as libwebp packs it: 1.2.4 becomes 0x010204.
export function nativeEncoderVersion(): number {
  const [major = 0, minor = 0, revision = 0] = execFileSync('cwebp', ['-version']).toString().trim().split('.').map(Number);
  return (major << 16) | (minor << 8) | revision;
}
