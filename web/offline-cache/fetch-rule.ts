// Which cached copy, if any, answers a request that reaches the offline cache script. Plain URLs in and out, so
// the rule is the same in the worker and in its tests.

export interface OfflineRequest {
  readonly method: string;
  readonly mode: string;
  readonly url: string;
}

// `scope` is the registration's scope (an absolute URL ending in "/"); `cached` holds the absolute URLs of the
// cached files. Returns the URL to look up in the cache, or undefined when the request is left to the browser.
export function offlineCacheKey(
  request: OfflineRequest,
  scope: string,
  cached: ReadonlySet<string>,
): string | undefined {
  if (request.method !== 'GET') return undefined;
  const shell = new URL('index.html', scope);
  const key = isStudioNavigation(request, new URL(scope), shell) ? shell.href : request.url;
  return cached.has(key) ? key : undefined;
}

// A navigation to the scope's folder or to its page document, whatever its query and fragment.
function isStudioNavigation(request: OfflineRequest, scope: URL, shell: URL): boolean {
  if (request.mode !== 'navigate') return false;
  const target = new URL(request.url);
  return target.origin === scope.origin && (target.pathname === scope.pathname || target.pathname === shell.pathname);
}
