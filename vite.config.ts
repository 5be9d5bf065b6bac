import preact from '@preact/preset-vite';
import { defineConfig } from 'vite';
import { offlineCacheScriptPlugin } from './web/offline-cache/offline-cache-plugin.ts';
import { webAppFiles } from './web/web-app-plugin.ts';

// The page document lives in web/; the built folder dist/ is what the desktop shell embeds and what the
// offline web delivery publishes.
export default defineConfig({
  root: 'web',
  base: './',
  plugins: [preact(), webAppFiles(), offlineCacheScriptPlugin()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The shell's security policy forbids inline scripts and styles, and data: URLs would bypass the asset set.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  worker: { format: 'es' },
});
