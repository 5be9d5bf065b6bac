import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { preview } from 'vite';

export const DIST = resolve('dist');

export interface DistServer {
  readonly url: string;
  close(): Promise<void>;
}

// Serves the built dist/ folder as a web server publishes it, on a free loopback port. `make` builds dist/
// before the browser tests and the benchmarks run.
export async function serveDist(): Promise<DistServer> {
  if (!existsSync(resolve(DIST, 'index.html'))) throw new Error('dist/ is not built: run `make dist/index.html` first');
  const server = await preview({
    configFile: false,
    root: resolve('.'),
    logLevel: 'error',
    build: { outDir: DIST },
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  const url = server.resolvedUrls?.local[0];
  if (!url) throw new Error('the dist server has no address');
  return { url, close: () => server.close() };
}
