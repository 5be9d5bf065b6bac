import { preview } from 'vite';

export interface PublishedFolder {
  origin: string;
  stop(): Promise<void>;
}

// Publishes a folder on a free loopback port with Vite's static server (the one `make serve` uses), as a plain
// web server would: no fallback page for unknown paths. `headers` go out with every file.
export async function publishFolder(folder: string, headers: Record<string, string> = {}): Promise<PublishedFolder> {
  const server = await preview({
    configFile: false,
    root: folder,
    appType: 'mpa',
    logLevel: 'error',
    build: { outDir: folder },
    preview: { host: '127.0.0.1', port: 0, strictPort: true, headers },
  });
  const address = server.httpServer.address();
  if (!address || typeof address === 'string') throw new Error('the published folder has no TCP address');
  return {
    origin: `http://127.0.0.1:${address.port}`,
    async stop() {
      await server.close();
    },
  };
}
