import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inTemporaryFolder } from '../../testing/real-encoders';
import type { ModuleBuild } from '../../wasm/module-build';
import { loadModuleInNode } from '../../wasm/testing/node-module';
import type { WebpEncoderModule } from '../encoder-module';

export function loadWebpEncoderInNode(build: ModuleBuild): Promise<WebpEncoderModule> {
  return loadModuleInNode<WebpEncoderModule>('build/webp', 'webp_enc', build);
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
  const [major = 0, minor = 0, revision = 0] = execFileSync('cwebp', ['-version'])
    .toString()
    .trim()
    .split('.')
    .map(Number);
  return (major << 16) | (minor << 8) | revision;
}
