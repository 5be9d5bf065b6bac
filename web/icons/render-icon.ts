import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

// The one drawing of the Tessmora icon; every icon of the web app and of the desktop program is made from it.
export const iconSource = fileURLToPath(new URL('./tessmora.svg', import.meta.url));

// Renders the icon as a square PNG, 8 bits per channel with alpha, not interlaced, with librsvg's rsvg-convert
// (Debian's librsvg2-bin). The same input gives the same bytes, so builds are reproducible.
export function renderIcon(size: number): Buffer {
  return execFileSync('rsvg-convert', ['--width', String(size), '--height', String(size), iconSource], {
    maxBuffer: 64 * 1024 * 1024,
  });
}
