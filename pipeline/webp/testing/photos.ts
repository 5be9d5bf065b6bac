import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';

// Real photos from a Debian package, fetched on first use and kept under build/ for later runs.
const PACKAGE = 'mate-backgrounds';
const FOLDER = resolve('build/test-photos');
const IMAGEMAGICK = '/usr/bin/convert';

export interface Photo {
  name: string;
  // The same pixels as PAM (RGBA, for cwebp) and as raw RGBA (for the module).
  pam: Uint8Array;
  width: number;
  height: number;
  rgba: Uint8Array;
}

// Dune and FreshFlower are photos (FreshFlower has an odd height); the Arc wallpaper has wide transparent areas.
export const TEST_PHOTOS = [
  'nature/Dune.jpg',
  'nature/FreshFlower.jpg',
  'abstract/Arc-Colors-Transparent-Wallpaper.png',
];

// Unpacks into a private folder first and renames it into place, so two test processes never see half a package.
function unpackedRoot(): string {
  const root = join(FOLDER, 'root');
  if (existsSync(root)) return root;
  mkdirSync(FOLDER, { recursive: true });
  const staging = mkdtempSync(join(FOLDER, 'staging-'));
  try {
    execFileSync('apt-get', ['download', PACKAGE], { cwd: staging, stdio: ['ignore', 'ignore', 'pipe'] });
    const deb = readdirSync(staging).find((name) => name.endsWith('.deb'));
    if (!deb) throw new Error(`apt-get download ${PACKAGE} left no package`);
    execFileSync('dpkg-deb', ['-x', join(staging, deb), join(staging, 'root')]);
    try {
      renameSync(join(staging, 'root'), root);
    } catch (error) {
      if (!existsSync(root)) throw error; // another test process got there first
    }
  } finally {
    rmSync(staging, { recursive: true, force: true });
  }
  return root;
}

// Where a photo of the package lies, for tests that hand the file itself to the studio.
export function photoPath(relativePath: string): string {
  return join(unpackedRoot(), 'usr/share/backgrounds/mate', relativePath);
}

// Decodes the photo once, fitted within `longEdge` when one is given; cwebp reads the PAM and the module gets the
// very same RGBA bytes.
export function loadPhoto(relativePath: string, longEdge?: number): Photo {
  const path = photoPath(relativePath);
  const resize = longEdge === undefined ? [] : ['-resize', `${longEdge}x${longEdge}>`];
  const pam = new Uint8Array(
    execFileSync(IMAGEMAGICK, [path, ...resize, '-alpha', 'on', '-depth', '8', 'PAM:-'], { maxBuffer: 1 << 30 }),
  );
  const { width, height, dataOffset } = readPamHeader(pam);
  return { name: relativePath, pam, width, height, rgba: pam.subarray(dataOffset) };
}

// The header of an 8-bit RGBA PAM file, as ImageMagick and dwebp write it.
export function readPamHeader(pam: Uint8Array): { width: number; height: number; dataOffset: number } {
  const text = new TextDecoder('latin1').decode(pam.subarray(0, 256));
  const end = text.indexOf('ENDHDR\n');
  const field = (key: string) => Number(new RegExp(`^${key} (\\d+)$`, 'm').exec(text)?.[1]);
  const width = field('WIDTH');
  const height = field('HEIGHT');
  if (end < 0 || field('DEPTH') !== 4 || field('MAXVAL') !== 255 || !(width > 0) || !(height > 0)) {
    throw new Error('not an 8-bit RGBA PAM file');
  }
  return { width, height, dataOffset: end + 'ENDHDR\n'.length };
}
