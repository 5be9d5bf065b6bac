import preact from '@preact/preset-vite';
import { defineConfig, type TestProjectInlineConfiguration } from 'vitest/config';

// The logic tests: plain Node, beside the code. Mutation testing (stryker.vitest.config.ts) runs these alone.
export const unitTests: TestProjectInlineConfiguration['test'] = {
  name: 'unit',
  include: ['{shell-bridge,pipeline,export,ui,web}/**/*.test.{ts,tsx}'],
  exclude: ['pipeline/webp/**', 'pipeline/pixels/**'],
  environment: 'node',
};

export default defineConfig({
  plugins: [preact()],
  test: {
    projects: [
      { extends: true, test: unitTests },
      {
        extends: true,
        test: {
          // Runs the built WebAssembly modules against native references (libwebp, ImageMagick, optipng) on real
          // photos; `make` builds the modules first.
          name: 'wasm',
          include: ['pipeline/webp/**/*.test.ts', 'pipeline/pixels/**/*.test.ts'],
          environment: 'node',
          testTimeout: 120_000,
          hookTimeout: 300_000,
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          include: ['e2e/browser/**/*.test.ts'],
          environment: 'node',
          globalSetup: ['e2e/browser/harness/global-setup.ts'],
          // Each file starts its own Chromium; two cores do not profit from running them side by side.
          fileParallelism: false,
          testTimeout: 120_000,
          hookTimeout: 120_000,
        },
      },
      {
        extends: true,
        test: {
          // The WebP stress (`make stress`): 72 conversions of real photos, too long for `make test`.
          name: 'stress',
          include: ['e2e/browser/**/*.stress.ts'],
          environment: 'node',
          globalSetup: ['e2e/browser/harness/global-setup.ts'],
          fileParallelism: false,
          testTimeout: 3_600_000,
          hookTimeout: 120_000,
        },
      },
    ],
  },
});
