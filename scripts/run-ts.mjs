// Runs a TypeScript module in Node through Vite's module loader (Node 20 cannot strip types itself).
// Usage: node scripts/run-ts.mjs path/to/module.ts [arguments...]
import { createServer } from 'vite';

const [entry, ...rest] = process.argv.slice(2);
if (!entry) {
  console.error('usage: node scripts/run-ts.mjs <module.ts> [arguments...]');
  process.exit(2);
}
process.argv = [process.argv[0], entry, ...rest];
const server = await createServer({
  configFile: false,
  logLevel: 'error',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false, watch: null },
});
try {
  await server.ssrLoadModule(entry.startsWith('/') ? entry : `/${entry}`);
} finally {
  await server.close();
}
