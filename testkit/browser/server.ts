import preact from '@preact/preset-vite';
import { createServer } from 'vite';

export interface HarnessServer {
  origin: string;
  close(): Promise<void>;
}

// A dev server on a free loopback port that serves the interface sources, so pages import the real modules. The
// browser tests share one per run; the benchmarks start their own.
export async function startHarnessServer(): Promise<HarnessServer> {
  const server = await createServer({
    configFile: false,
    root: process.cwd(),
    plugins: [preact()],
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
    worker: { format: 'es' },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('the harness server has no TCP address');
  return { origin: `http://127.0.0.1:${address.port}`, close: () => server.close() };
}
