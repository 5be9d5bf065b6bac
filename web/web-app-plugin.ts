import type { Plugin } from 'vite';
import { iconSource, renderIcon } from './icons/render-icon.ts';
import { webIconPath, webIconSizes, webManifest } from './manifest.ts';

// Adds the web manifest and the icons it names to the build, the icons rendered from their vector source.
export function webAppFiles(): Plugin {
  return {
    name: 'tessmora:web-app-files',
    apply: 'build',
    buildStart() {
      this.addWatchFile(iconSource);
      const manifest = `${JSON.stringify(webManifest, null, 2)}\n`;
      this.emitFile({ type: 'asset', fileName: 'manifest.webmanifest', source: manifest });
      for (const size of webIconSizes) {
        this.emitFile({ type: 'asset', fileName: webIconPath(size), source: renderIcon(size) });
      }
    },
  };
}
