// Builds the scripts that the desktop shell places into its pages at document start (shell-bridge/start-script.ts
// and drag-events.ts) into classic scripts, each one self-contained function, in the folder given; the shell embeds
// that folder as it embeds dist/.
// Usage: node scripts/run-ts.mjs scripts/build-page-scripts.ts OUTPUT_FOLDER
import { resolve } from 'node:path';
import { build } from 'vite';

const ENTRIES = ['start-script', 'drag-events'];

const outDir = process.argv[2];
if (!outDir) {
  console.error('usage: build-page-scripts.ts OUTPUT_FOLDER');
  process.exit(2);
}
for (const [index, name] of ENTRIES.entries()) {
  await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: index === 0,
      minify: false,
      target: 'es2022',
      lib: {
        entry: resolve('shell-bridge', `${name}.ts`),
        formats: ['iife'],
        name: 'unused',
        fileName: () => `${name}.js`,
      },
    },
  });
}
