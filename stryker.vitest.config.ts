import preact from '@preact/preset-vite';
import { defineConfig } from 'vitest/config';
import { unitTests } from './vitest.config';

// Mutation testing runs only the logic tests: the browser and WebP projects need Chromium and a built module.
export default defineConfig({ plugins: [preact()], test: unitTests });
