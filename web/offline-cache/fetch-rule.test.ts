import { describe, expect, it } from 'vitest';
import { offlineCacheKey, type OfflineRequest } from './fetch-rule';

const SCOPE = 'https://example.test/apps/tessmora/';
const SHELL = `${SCOPE}index.html`;
const BUNDLE = `${SCOPE}assets/index-BViaQR91.js`;
const MANIFEST = `${SCOPE}manifest.webmanifest`;
const CACHED = new Set([BUNDLE, SHELL, MANIFEST]);

function request(url: string, mode = 'cors', method = 'GET'): OfflineRequest {
  return { method, mode, url };
}

describe('offlineCacheKey', () => {
  it.each([
    ['a navigation to the scope', request(SCOPE, 'navigate'), SHELL],
    ['a navigation to the scope with a query', request(`${SCOPE}?lang=de`, 'navigate'), SHELL],
    ['a navigation to the scope with a fragment', request(`${SCOPE}#top`, 'navigate'), SHELL],
    ['a navigation to index.html', request(SHELL, 'navigate'), SHELL],
    ['a navigation to index.html with a query', request(`${SHELL}?source=pwa`, 'navigate'), SHELL],
    ['a navigation to a listed file', request(MANIFEST, 'navigate'), MANIFEST],
    ['a listed file', request(BUNDLE), BUNDLE],
    ['the page document fetched, not navigated to', request(SHELL), SHELL],
  ])('answers %s from the cache', (_, incoming, key) => {
    expect(offlineCacheKey(incoming, SCOPE, CACHED)).toBe(key);
  });

  it.each([
    ['a listed file with a query', request(`${BUNDLE}?v=2`)],
    ['the scope fetched, not navigated to', request(SCOPE)],
    ['a POST to a listed file', request(BUNDLE, 'cors', 'POST')],
    ['a POST navigation to the scope', request(SCOPE, 'navigate', 'POST')],
    ['a HEAD request for a listed file', request(BUNDLE, 'cors', 'HEAD')],
    ['a navigation to another path in the scope', request(`${SCOPE}settings`, 'navigate')],
    ['a navigation to the scope without its closing slash', request('https://example.test/apps/tessmora', 'navigate')],
    ['a navigation to a sub-folder index.html', request(`${SCOPE}assets/index.html`, 'navigate')],
    ['a navigation to the same path on another origin', request('https://other.test/apps/tessmora/', 'navigate')],
    ['a listed path on another origin', request('https://other.test/apps/tessmora/assets/index-BViaQR91.js')],
    ['the same path over another scheme', request('http://example.test/apps/tessmora/index.html', 'navigate')],
  ])('leaves %s alone', (_, incoming) => {
    expect(offlineCacheKey(incoming, SCOPE, CACHED)).toBeUndefined();
  });
});
