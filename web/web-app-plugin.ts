import type { Plugin } from 'vite';
import { iconSource, renderIcon } from './icons/render-icon.ts';
import { webIconPath, webIconSizes, webManifest } from './manifest.ts';

const manifestFile = 'manifest.webmanifest';

function manifestText(): string {
  return `${JSON.stringify(webManifest, null, 2)}\n`;
}

// Adds the web manifest and the icons it names to the build, the icons rendered from their vector source. The
// dev server (`make dev`) answers them too, so the page shows its icons there as well.
export function webAppFiles(): Plugin {
  let building = false;
  return {
    name: 'tessmora:web-app-files',
    configResolved(config) {
      building = config.command === 'build';
    },
    buildStart() {
      if (!building) return;
      this.addWatchFile(iconSource);
      this.emitFile({ type: 'asset', fileName: manifestFile, source: manifestText() });
      for (const size of webIconSizes) {
        this.emitFile({ type: 'asset', fileName: webIconPath(size), source: renderIcon(size) });
      }
    },
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const path = request.url?.split('?')[0]?.slice(1);
        const size = webIconSizes.find((candidate) => webIconPath(candidate) === path);
        if (path === manifestFile) {
          response.setHeader('Content-Type', 'application/manifest+json');
          response.end(manifestText());
        } else if (size !== undefined) {
          response.setHeader('Content-Type', 'image/png');
          response.end(renderIcon(size));
        } else {
          next();
        }
      });
    },
  };
}
