import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Test fixtures made at test time by the real encoders that users' files come from. ImageMagick is called by
// its full path: some machines put a stand-in `convert` ahead of it on PATH.
export const IMAGEMAGICK = '/usr/bin/convert';

// Calls `use` with a fresh temporary folder, removed with everything in it afterwards.
export function inTemporaryFolder<T>(use: (folder: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), 'tessmora-fixture-'));
  try {
    return use(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Runs `command` in a fresh folder holding `inputs`; `{name}` in an argument stands for that file's path.
// Returns the bytes of the file `output` that the command wrote there.
export function runEncoder(
  command: string,
  args: string[],
  output: string,
  inputs: Record<string, Uint8Array> = {},
): Uint8Array {
  return inTemporaryFolder((dir) => {
    const path = (name: string) => join(dir, name);
    for (const [name, bytes] of Object.entries(inputs)) writeFileSync(path(name), bytes);
    const resolved = args.map((arg) => arg.replace(/\{([^}]+)\}/g, (_, name: string) => path(name)));
    execFileSync(command, resolved, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
    return new Uint8Array(readFileSync(path(output.replace(/^[A-Za-z0-9]+:/, ''))));
  });
}

// ImageMagick: `args` describe the image (for example ['-size', '64x48', 'gradient:red-blue']); `output` is
// the file name with an optional format prefix (for example 'PNG32:out.png').
export function imagemagick(args: string[], output: string, inputs: Record<string, Uint8Array> = {}): Uint8Array {
  return runEncoder(IMAGEMAGICK, [...args, output], output, inputs);
}

export function cwebp(png: Uint8Array, options: string[] = []): Uint8Array {
  return runEncoder('cwebp', ['-quiet', ...options, '{in.png}', '-o', '{out.webp}'], 'out.webp', { 'in.png': png });
}

export function jpegtran(jpeg: Uint8Array, options: string[]): Uint8Array {
  return runEncoder('jpegtran', [...options, '-outfile', '{out.jpg}', '{in.jpg}'], 'out.jpg', { 'in.jpg': jpeg });
}

// An animated WebP of the given frames, 100 ms each.
export function img2webp(frames: Uint8Array[]): Uint8Array {
  const inputs = Object.fromEntries(frames.map((bytes, i) => [`frame${i}.png`, bytes]));
  const frameArgs = frames.flatMap((_, i) => ['-d', '100', `{frame${i}.png}`]);
  return runEncoder('img2webp', ['-loop', '0', ...frameArgs, '-o', '{anim.webp}'], 'anim.webp', inputs);
}

// ExifTool, writing into a copy of `jpeg`: `args` are its tag assignments, where `{thumbnail.jpg}` names the
// thumbnail handed in.
export function exiftool(jpeg: Uint8Array, args: string[], inputs: Record<string, Uint8Array> = {}): Uint8Array {
  return runEncoder('exiftool', ['-q', '-overwrite_original', ...args, '{in.jpg}'], 'in.jpg', {
    ...inputs,
    'in.jpg': jpeg,
  });
}

// webpmux, setting a metadata chunk (`icc`, `exif` or `xmp`) of `webp` to `data`.
export function webpmuxSet(webp: Uint8Array, chunk: 'icc' | 'exif' | 'xmp', data: Uint8Array): Uint8Array {
  return runEncoder('webpmux', ['-set', chunk, '{chunk.bin}', '{in.webp}', '-o', '{out.webp}'], 'out.webp', {
    'in.webp': webp,
    'chunk.bin': data,
  });
}
