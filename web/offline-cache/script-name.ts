// The offline cache script's file, beside the page document: the build writes it there and the page registers it
// by this path relative to itself, so its scope is the page's folder.
export const offlineCacheScript = 'sw.js';
