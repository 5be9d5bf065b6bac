// The offline cache script: keeps a copy of every file of the studio in the browser's cache storage, so the
// studio starts and works without a network. Built into sw.js beside the page; the build fills in its tag and
// file list.
import { offlineCacheKey } from './fetch-rule';

declare const self: ServiceWorkerGlobalScope;
// Filled in by the build from its real output (web/offline-cache/offline-cache-plugin.ts).
declare const __OFFLINE_BUILD_TAG__: string;
declare const __OFFLINE_CACHED_FILES__: readonly string[];

const scope = self.registration.scope;
// Caches of this program at other scopes of the origin carry another prefix and are never touched.
const prefix = `norva:${scope}:`;
const cacheName = prefix + __OFFLINE_BUILD_TAG__;
const cachedUrls = __OFFLINE_CACHED_FILES__.map((path) => new URL(path, scope).href);
const cachedUrlSet = new Set(cachedUrls);

// All files or none: one failed fetch fails the installation, and the previous version keeps serving.
async function storeEveryFile(): Promise<void> {
  const cache = await caches.open(cacheName);
  await cache.addAll(cachedUrls.map((url) => new Request(url, { cache: 'reload' })));
}

async function dropEarlierBuilds(): Promise<void> {
  const names = await caches.keys();
  const earlier = names.filter((name) => name.startsWith(prefix) && name !== cacheName);
  await Promise.all(earlier.map((name) => caches.delete(name)));
  await self.clients.claim();
}

// A listed file missing from the cache comes from the network and is not stored.
async function answer(key: string, request: Request): Promise<Response> {
  const cache = await caches.open(cacheName);
  return (await cache.match(key)) ?? fetch(request);
}

self.addEventListener('install', (event) => event.waitUntil(storeEveryFile()));
self.addEventListener('activate', (event) => event.waitUntil(dropEarlierBuilds()));
self.addEventListener('fetch', (event) => {
  const key = offlineCacheKey(event.request, scope, cachedUrlSet);
  if (key !== undefined) event.respondWith(answer(key, event.request));
});
