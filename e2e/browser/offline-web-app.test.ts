import { execFile } from 'node:child_process';
import { cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';
import { promisify } from 'node:util';
import type { ConsoleMessage, Page } from 'playwright-core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from '../../testkit/browser/chromium';
import { publishFolder, type PublishedFolder } from './harness/publish';
import { chooseFiles, downloadFrom } from './harness/studio';
import { photoPath } from '../../pipeline/webp/testing/photos';

// The built web app (dist/, made by `make` before the tests) published under sub-folders of one origin, in
// Chromium with service workers.
const DIST = join(process.cwd(), 'dist');
const WARNING = 'Tessmora offline setup failed.';

async function filesIn(folder: string): Promise<string[]> {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath, entry.name)).split(sep).join('/'))
    .sort();
}

// A web server's folder holding copies of built web apps, each in its own sub-folder.
async function makeSite(apps: Record<string, string>): Promise<string> {
  const site = await mkdtemp(join(tmpdir(), 'tessmora-site-'));
  for (const [folder, source] of Object.entries(apps)) await cp(source, join(site, folder), { recursive: true });
  return site;
}

// A second, real production build of the same sources that adds one file, as `make` would build it (a test
// runner's own environment would make a development build).
async function buildWithOneMoreFile(outDir: string): Promise<void> {
  const script = `
    const { build } = await import('vite');
    await build({
      configFile: 'vite.config.ts',
      logLevel: 'error',
      build: { outDir: ${JSON.stringify(outDir)} },
      plugins: [{ name: 'one-more-file', generateBundle() {
        this.emitFile({ type: 'asset', fileName: 'notes.txt', source: 'rebuilt' });
      } }],
    });`;
  const { NODE_ENV: _, ...environment } = process.env;
  await promisify(execFile)(process.execPath, ['--input-type=module', '--eval', script], { env: environment });
}

// Asks the browser to look for a new version of the page's offline cache script and waits until it has
// installed; 'waiting' when it then waits for the old version's pages to go.
const UPDATE = `(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update();
  const worker = registration.installing ?? registration.waiting;
  if (!worker) return 'no new version';
  await new Promise((resolve) => {
    const settled = () => worker.state === 'installed' || worker.state === 'redundant';
    if (settled()) resolve();
    else worker.addEventListener('statechange', () => settled() && resolve());
  });
  return registration.waiting === worker ? 'waiting' : worker.state;
})()`;

// Waits until the newest version of the offline cache script at `scope` has finished activating.
function activated(scope: string): string {
  return `(async () => {
    const registration = await navigator.serviceWorker.getRegistration(${JSON.stringify(scope)});
    const worker = registration.waiting ?? registration.active;
    if (worker.state !== 'activated') {
      await new Promise((resolve) => {
        worker.addEventListener('statechange', () => worker.state === 'activated' && resolve());
      });
    }
  })()`;
}

type CacheContents = Record<string, string[]>;

function cacheContents(page: Page): Promise<CacheContents> {
  return page.evaluate(`(async () => {
    const contents = {};
    for (const name of await caches.keys()) {
      contents[name] = (await (await caches.open(name)).keys()).map((request) => request.url);
    }
    return contents;
  })()`);
}

// Opens the app's page and waits until its offline cache script has installed, activated and taken the page.
async function install(page: Page, scope: string): Promise<void> {
  await page.goto(scope);
  await page.waitForFunction('navigator.serviceWorker.controller !== null');
}

// True once the interface bundle has rendered the studio into the page and the style sheet applies.
function studioShown(page: Page): Promise<boolean> {
  return page.evaluate(`document.getElementById('root').childElementCount > 0 &&
    [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0)`);
}

function outcome(page: Page, expression: string): Promise<string> {
  return page.evaluate(`(${expression}).then((response) => 'answered ' + response.status, () => 'failed')`);
}

describe('the offline web app in Chromium', () => {
  let session: ChromiumSession;
  let server: PublishedFolder | undefined;
  const folders: string[] = [];

  async function publish(
    apps: Record<string, string>,
    headers?: Record<string, string>,
  ): Promise<PublishedFolder & { site: string }> {
    const site = await makeSite(apps);
    folders.push(site);
    server = await publishFolder(site, headers);
    return { ...server, site };
  }

  async function stopServer(): Promise<void> {
    await server?.stop();
    server = undefined;
  }

  // Publishes dist/ in a sub-folder and installs the app from there.
  async function installInSubFolder(): Promise<{ page: Page; scope: string }> {
    session = await launchChromium();
    const published = await publish({ 'apps/tessmora': DIST });
    const scope = `${published.origin}/apps/tessmora/`;
    await install(session.page, scope);
    return { page: session.page, scope };
  }

  afterEach(async () => {
    await session?.close();
    await stopServer();
    await Promise.all(folders.splice(0).map((folder) => rm(folder, { recursive: true, force: true })));
  });

  it('keeps every built file under its scope once installed, and starts, converts and downloads with the server stopped', async () => {
    const { page, scope } = await installInSubFolder();

    const contents = await cacheContents(page);
    const [name, ...others] = Object.keys(contents);
    expect(others).toEqual([]);
    expect(name).toMatch(new RegExp(`^norva:${scope.replaceAll('.', '\\.')}:[0-9a-f]{16}$`));
    const expected = (await filesIn(DIST)).filter((file) => file !== 'sw.js').map((file) => scope + file);
    const cached = contents[name ?? ''] ?? [];
    expect(cached.toSorted()).toEqual(expected.toSorted());
    const pageDocument = await readFile(join(DIST, 'index.html'), 'utf8');
    const bundle = /<script type="module" crossorigin src="\.\/([^"]+)"/.exec(pageDocument)?.[1];
    expect(cached[0]).toBe(scope + bundle);
    expect(cached.slice(-4)).toEqual(
      ['index.html', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'].map((file) => scope + file),
    );

    await stopServer();
    expect(await outcome(page, `fetch('./not-published.txt')`)).toBe('failed');
    await page.goto(scope);
    expect(await studioShown(page)).toBe(true);
    expect(await page.title()).toBe('Tessmora — Convert. Compress. Create.');

    // The whole job with the network gone: import, convert and download.
    await chooseFiles(page, [photoPath('nature/FreshFlower.jpg')]);
    await page.getByText('1 image added.').waitFor();
    await page.getByRole('button', { name: 'Convert 1 image' }).click();
    await page.getByText('Converted 1 of 1 image.').waitFor();
    const download = await downloadFrom(page, () =>
      page.getByRole('button', { name: 'Download FreshFlower-tessmora.webp' }).click(),
    );
    const saved = await readFile((await download.path()) ?? '');
    expect([saved.subarray(0, 4).toString(), saved.subarray(8, 12).toString()]).toEqual(['RIFF', 'WEBP']);
  });

  it('with the server stopped, answers only what the cache is for', async () => {
    const { page, scope } = await installInSubFolder();
    const style = await page.evaluate(`document.querySelector('link[rel=stylesheet]').href`);
    const otherOrigin = scope.replace('127.0.0.1', 'localhost');
    await stopServer();

    const navigations: [string, string, boolean][] = [
      ['the scope with a query', `${scope}?lang=de`, true],
      ['the scope with a fragment', `${scope}#settings`, true],
      ['index.html', `${scope}index.html`, true],
      ['index.html with a query', `${scope}index.html?source=pwa`, true],
      ['a listed file', `${scope}manifest.webmanifest`, true],
      ['another path in the scope', `${scope}gallery`, false],
      ['the scope without its closing slash', scope.slice(0, -1), false],
      ['the same scope on another origin', otherOrigin, false],
    ];
    for (const [what, url, answered] of navigations) {
      // A page of its own for each, so a failed navigation's error page cannot cut into the next one.
      const tab = await session.context.newPage();
      const navigated = await tab.goto(url).then(
        (response) => response?.ok() ?? false,
        () => false,
      );
      await tab.close();
      expect(navigated, what).toBe(answered);
    }

    await page.goto(scope);
    const requests: [string, string, string][] = [
      ['a listed file', `fetch(${JSON.stringify(style)})`, 'answered 200'],
      ['a listed file with a query', `fetch(${JSON.stringify(`${style}?v=2`)})`, 'failed'],
      ['a POST to a listed file', `fetch('./index.html', { method: 'POST', body: 'x' })`, 'failed'],
      ['the scope fetched, not navigated to', `fetch('./')`, 'failed'],
      ['another origin', `fetch(${JSON.stringify(`${otherOrigin}index.html`)}, { mode: 'no-cors' })`, 'failed'],
    ];
    for (const [what, request, answered] of requests) expect(await outcome(page, request), what).toBe(answered);
  });

  it('an update replaces the earlier build of its own scope only, once no page uses it', async () => {
    // A second, real build of the same sources with one more file: a different build, hence a new cache.
    const rebuilt = await mkdtemp(join(tmpdir(), 'tessmora-rebuilt-'));
    folders.push(rebuilt);
    await buildWithOneMoreFile(rebuilt);
    // Everything else comes out byte for byte as before: the build, icons included, is reproducible.
    for (const file of await filesIn(DIST)) {
      if (file === 'sw.js') continue;
      expect(await readFile(join(rebuilt, file)), file).toEqual(await readFile(join(DIST, file)));
    }

    session = await launchChromium();
    const { page } = session;
    const published = await publish({ one: DIST, two: DIST });
    const one = `${published.origin}/one/`;
    const two = `${published.origin}/two/`;
    await install(page, two);
    await install(page, one);
    const before = Object.keys(await cacheContents(page));
    const twoCache = before.find((name) => name.startsWith(`norva:${two}:`));
    expect(before).toHaveLength(2);
    expect(before.some((name) => name.startsWith(`norva:${one}:`))).toBe(true);

    await rm(join(published.site, 'one'), { recursive: true });
    await cp(rebuilt, join(published.site, 'one'), { recursive: true });
    // The new version installs beside the old one and waits while a page still uses the old one, a reloaded
    // page too.
    expect(await page.evaluate(UPDATE)).toBe('waiting');
    await page.reload();
    const hasWaiting = 'navigator.serviceWorker.getRegistration().then((registration) => !!registration.waiting)';
    expect(await page.evaluate(hasWaiting)).toBe(true);
    const waiting = Object.keys(await cacheContents(page));
    expect(waiting).toHaveLength(3);
    expect(waiting).toEqual(expect.arrayContaining(before));
    const newCache = waiting.find((name) => !before.includes(name));
    expect(newCache).toMatch(new RegExp(`^norva:${one.replaceAll('.', '\\.')}:[0-9a-f]{16}$`));

    await page.goto(two);
    await page.evaluate(activated(one));
    const after = await cacheContents(page);
    expect(Object.keys(after).toSorted()).toEqual([newCache, twoCache].toSorted());
    expect(after[newCache ?? '']).toContain(`${one}notes.txt`);
  });

  it('installs what the server has now, past copies that the browser keeps for a year', async () => {
    session = await launchChromium();
    const { page } = session;
    const published = await publish({ app: DIST }, { 'Cache-Control': 'public, max-age=31536000' });
    const scope = `${published.origin}/app/`;
    await install(page, scope);
    const [firstCache = ''] = Object.keys(await cacheContents(page));
    const firstTag = firstCache.slice(firstCache.lastIndexOf(':') + 1);

    // A new build on the server: one listed file changed under the same address, and a new tag in the script.
    const manifestPath = join(published.site, 'app', 'manifest.webmanifest');
    const changed = (await readFile(manifestPath, 'utf8')).replace('"name": "Tessmora"', '"name": "Tessmora, rebuilt"');
    expect(changed).toContain('rebuilt');
    await writeFile(manifestPath, changed);
    const scriptPath = join(published.site, 'app', 'sw.js');
    const newTag = firstTag === '0123456789abcdef' ? 'fedcba9876543210' : '0123456789abcdef';
    await writeFile(scriptPath, (await readFile(scriptPath, 'utf8')).replaceAll(firstTag, newTag));

    expect(await page.evaluate(UPDATE)).toBe('waiting');
    const cachedManifest = `(async () => {
      const cache = await caches.open(${JSON.stringify(`norva:${scope}:${newTag}`)});
      return (await cache.match(${JSON.stringify(`${scope}manifest.webmanifest`)})).text();
    })()`;
    expect(await page.evaluate(cachedManifest)).toBe(changed);
  });

  it('on activation deletes the earlier builds of its own scope only, not those of a scope inside it', async () => {
    session = await launchChromium();
    const { page } = session;
    const published = await publish({ apps: DIST, 'apps/tessmora': DIST });
    const outer = `${published.origin}/apps/`;
    const inner = `${published.origin}/apps/tessmora/`;
    await install(page, inner);
    const [innerCache] = Object.keys(await cacheContents(page));
    const earlier = (scope: string) => `norva:${scope}:0000000000000000`;
    // Caches an earlier build left at each scope, and one of another program.
    await page.evaluate(
      `Promise.all(${JSON.stringify([earlier(outer), earlier(inner), 'photos'])}.map((name) => caches.open(name)))`,
    );

    await install(page, outer);
    await page.evaluate(activated(outer));
    const outerCache = Object.keys(await cacheContents(page)).find(
      (name) => name.startsWith(`norva:${outer}:`) && name !== earlier(outer),
    );
    expect(outerCache).toBeDefined();
    expect(Object.keys(await cacheContents(page)).toSorted()).toEqual(
      [outerCache, innerCache, earlier(inner), 'photos'].toSorted(),
    );
  });

  it('warns on the console once when the offline cache script cannot be registered', async () => {
    session = await launchChromium();
    const { page } = session;
    const withoutScript = await mkdtemp(join(tmpdir(), 'tessmora-no-sw-'));
    folders.push(withoutScript);
    await cp(DIST, withoutScript, { recursive: true, filter: (source) => !source.endsWith(`${sep}sw.js`) });
    const published = await publish({ app: withoutScript });
    const warnings: ConsoleMessage[] = [];
    page.on('console', (message) => {
      if (message.type() === 'warning') warnings.push(message);
    });
    const warned = page.waitForEvent('console', (message) => message.type() === 'warning');
    await page.goto(`${published.origin}/app/`);
    const warning = await warned;
    // The message, then the error itself, which names the script that could not be registered.
    expect(warning.args()).toHaveLength(2);
    expect(await warning.args()[0]?.jsonValue()).toBe(WARNING);
    expect(warning.text()).toContain(`${published.origin}/app/sw.js`);
    expect(await studioShown(page)).toBe(true);
    expect(warnings).toHaveLength(1);
  });

  it('without service workers starts the studio and neither registers nor warns', async () => {
    session = await launchChromium();
    const { page } = session;
    const published = await publish({ app: DIST });
    const logged: string[] = [];
    page.on('console', (message) => logged.push(message.text()));
    page.on('pageerror', (error) => logged.push(error.message));
    await page.addInitScript('delete Navigator.prototype.serviceWorker');
    await page.goto(`${published.origin}/app/`);
    expect(await page.evaluate(`'serviceWorker' in navigator`)).toBe(false);
    expect(await studioShown(page)).toBe(true);
    expect(logged).toEqual([]);
  });
});

// The PNG header: size, bit depth, colour type and interlace method of the image.
function pngHeader(bytes: Buffer) {
  expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  expect(bytes.toString('latin1', 12, 16)).toBe('IHDR');
  return {
    width: bytes.readUInt32BE(16),
    height: bytes.readUInt32BE(20),
    bitDepth: bytes[24],
    colourType: bytes[25],
    interlace: bytes[28],
  };
}

describe('the built web app files', () => {
  it('has the web manifest with exactly its fields', async () => {
    expect(JSON.parse(await readFile(join(DIST, 'manifest.webmanifest'), 'utf8'))).toStrictEqual({
      id: './',
      name: 'Tessmora',
      short_name: 'Tessmora',
      start_url: './',
      scope: './',
      display: 'standalone',
      theme_color: '#03090e',
      background_color: '#03090e',
      icons: [
        { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
        { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
      ],
    });
  });

  it.each([192, 512])('has a %i-pixel square icon, 8-bit RGBA, not interlaced', async (size) => {
    const header = pngHeader(await readFile(join(DIST, `icons/icon-${size}.png`)));
    // Colour type 6 is truecolour with alpha; interlace method 0 is none.
    expect(header).toEqual({ width: size, height: size, bitDepth: 8, colourType: 6, interlace: 0 });
  });

  it('links the manifest and the icons from the page document', async () => {
    const head = (await readFile(join(DIST, 'index.html'), 'utf8')).split('</head>')[0] ?? '';
    const links = [...head.matchAll(/<link ([^>]*)>/g)].map((match) => match[1]?.replace(/\s*\/$/, ''));
    expect(links.slice(0, 3)).toEqual([
      'rel="icon" href="./icons/icon-192.png" type="image/png"',
      'rel="apple-touch-icon" href="./icons/icon-192.png"',
      'rel="manifest" href="./manifest.webmanifest"',
    ]);
  });
});

describe('the icon as Chromium draws it', () => {
  let session: ChromiumSession;
  afterEach(async () => {
    await session.close();
  });

  // Pixels of the 512-pixel icon at points of the picture: a transparent corner, the navy tile, a blue frame at
  // the upper left and the light-blue square at the lower right.
  it('shows the tile, the frames and the square on a transparent background', async () => {
    session = await launchChromium();
    const { page } = session;
    const icon = (await readFile(join(DIST, 'icons/icon-512.png'))).toString('base64');
    const pixels: number[][] = await page.evaluate(`(async () => {
      const image = new Image();
      image.src = 'data:image/png;base64,${icon}';
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 512;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return [[2, 2], [200, 450], [106, 200], [324, 324]].map(([x, y]) => [...context.getImageData(x, y, 1, 1).data]);
    })()`);
    const [corner, tile, frame, square] = pixels;
    expect(corner?.[3]).toBe(0);
    const isNavy = ([r = 0, g = 0, b = 0, a = 0]: number[]) => a === 255 && b > r && b > g && b < 64;
    const isBlue = ([r = 0, g = 0, b = 0, a = 0]: number[]) => a === 255 && b > 200 && r < 100;
    const isLightBlue = ([r = 0, g = 0, b = 0, a = 0]: number[]) => a === 255 && b > 230 && r > 130 && g > 190;
    expect({ tile: isNavy(tile ?? []), frame: isBlue(frame ?? []), square: isLightBlue(square ?? []) }).toEqual({
      tile: true,
      frame: true,
      square: true,
    });
  });
});
