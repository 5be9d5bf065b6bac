"""The desktop shell end to end: build/tessmora-webdriver under Xvfb, driven through WebKitWebDriver, and
build/tessmora itself for how the process starts and ends."""

import base64
import hashlib
import re
import subprocess
import unittest
from pathlib import Path

from context_menu import choose_about, open_context_menu
from shell_test_cases import DesktopTestCase
from testkit.desktop.harness import (APP, APP_ORIGIN, AS_APP_USER, DIST, WEBDRIVER_APP, AppEnvironment, VirtualDisplay,
                                     WebDriverService, running_app, visible_windows, wait_for_paint, wait_until)
from testkit.desktop.processes import web_processes
from testkit.desktop.webdriver import WebDriverError
from window_icon import rendered_icon, window_icon, window_icons

POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob:; "
          "worker-src 'self'; connect-src 'self' ipc:; object-src 'none'; base-uri 'none'; form-action 'none'")


def dist_files():
    return {'/' + path.relative_to(DIST).as_posix(): path.read_bytes() for path in DIST.rglob('*') if path.is_file()}


def linked_key(page: bytes, pattern: str) -> str:
    """The key of a file that the page document links, e.g. its interface bundle."""
    found = re.search(pattern, page.decode())
    assert found, f'the page document links no file matching {pattern}'
    return '/' + found.group(1)


def script_hash(data: bytes) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode() + "'"


FETCH = """
const response = await fetch(args[0]);
const bytes = new Uint8Array(await response.arrayBuffer());
let binary = '';
for (const byte of bytes) binary += String.fromCharCode(byte);
return {
  status: response.status,
  type: response.headers.get('content-type'),
  policy: response.headers.get('content-security-policy'),
  allowOrigin: response.headers.get('access-control-allow-origin'),
  body: btoa(binary),
};
"""


class MainWindowAndPage(DesktopTestCase):
    """One launch of the shell, looked at from the outside (X window) and from the page."""

    def test_window_opens_at_1120_by_810_titled_tessmora(self):
        windows = self.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')
        self.assertEqual(len(windows), 1)
        geometry = self.environment.xdotool('getwindowgeometry', '--shell', windows[0])
        self.assertIn('WIDTH=1120', geometry)
        self.assertIn('HEIGHT=810', geometry)
        self.assertEqual(self.session.execute('return [innerWidth, innerHeight]'), [1120, 810])

    def test_window_keeps_its_minimum_size(self):
        try:
            rect = self.session.set_window_rect(width=200, height=200)
            self.assertGreaterEqual(rect['width'], 360)
            self.assertGreaterEqual(rect['height'], 520)
        finally:
            self.session.set_window_rect(width=1120, height=810)

    def test_page_loads_from_the_app_scheme(self):
        self.assertEqual(self.session.url(), APP_ORIGIN + '/index.html')
        # The studio renders into #root; the badge image it shows comes from the app scheme too.
        wait_until(lambda: self.session.execute("return document.querySelector('#root .app h1') !== null"),
                   'the studio to render')
        self.assertEqual(self.session.execute("return document.querySelector('#root .brand').textContent"),
                         'Tessmora')
        self.assertEqual(self.session.execute("return document.querySelector('#root .app h1').textContent"),
                         'Convert. Compress. Create.')
        badge = self.session.execute_async("""
            const image = document.querySelector('.ozric-brand img');
            await image.decode();
            return [new URL(image.src).origin, image.naturalWidth];
        """)
        self.assertEqual(badge, [APP_ORIGIN, 28])

    def test_desktop_flag_is_read_only_and_set_before_the_interface_runs(self):
        state = self.session.execute("""
            const descriptor = Object.getOwnPropertyDescriptor(window, '__TESSMORA_DESKTOP__');
            let overwritten = false;
            try { 'use strict'; window.__TESSMORA_DESKTOP__ = false; overwritten = window.__TESSMORA_DESKTOP__ !== true; }
            catch { overwritten = window.__TESSMORA_DESKTOP__ !== true; }
            return {
              value: descriptor.value, writable: descriptor.writable, configurable: descriptor.configurable,
              overwritten,
            };
        """)
        # That the interface sees the flag shows in its desktop messages ("Image saved.", test_studio.py).
        self.assertEqual(state, {'value': True, 'writable': False, 'configurable': False, 'overwritten': False})

    def test_ipc_bridge_is_frozen_with_labels_and_invoke_answers_with_a_promise(self):
        bridge = self.session.execute_async("""
            const bridge = window.__TESSMORA_IPC__;
            const reply = bridge.invoke('save_dialog', new Uint8Array(0), {});
            const outcome = await reply.then(() => 'resolved', (error) => String(error.message));
            return { frozen: Object.isFrozen(bridge), window: bridge.windowLabel, webview: bridge.webviewLabel,
                     isPromise: reply instanceof Promise, outcome,
                     readOnly: !Object.getOwnPropertyDescriptor(window, '__TESSMORA_IPC__').writable };
        """)
        self.assertEqual(bridge, {'frozen': True, 'window': 'main', 'webview': 'main', 'isPromise': True,
                                  'outcome': 'refused: command save_dialog not allowed for window main',
                                  'readOnly': True})

    def test_pages_of_other_origins_get_neither_the_flag_nor_the_bridge(self):
        self.addCleanup(self.return_to_the_studio)
        self.session.call('POST', '/url', {'url': 'about:blank'})
        wait_until(lambda: self.session.execute('return document.readyState') == 'complete', 'about:blank')
        self.assertEqual(self.session.execute(
            "return [typeof window.__TESSMORA_DESKTOP__, typeof window.__TESSMORA_IPC__, typeof window.__TESSMORA_DROP__]"),
            ['undefined', 'undefined', 'undefined'])

    def test_frames_of_every_kind_get_neither_the_flag_nor_the_bridge_nor_the_drop_helper(self):
        self.session.execute("""
            document.querySelectorAll('iframe.test-frame').forEach((frame) => frame.remove());
            const blob = URL.createObjectURL(new Blob(['<p>blob</p>'], { type: 'text/html' }));
            const frames = [
              { src: 'about:blank' },
              { srcdoc: '<p>srcdoc</p>' },
              { src: 'data:text/html,<p>data</p>' },
              { src: blob },
              { src: '/index.html' },
              { srcdoc: '<p>sandboxed</p>', sandbox: '' },
              { srcdoc: '<p>sandboxed with scripts</p>', sandbox: 'allow-scripts' },
              { src: '/index.html', sandbox: 'allow-scripts allow-same-origin' },
            ];
            for (const attributes of frames) {
              const frame = document.createElement('iframe');
              frame.className = 'test-frame';
              for (const [name, value] of Object.entries(attributes)) frame.setAttribute(name, value);
              document.body.append(frame);
            }
        """)
        self.addCleanup(self.session.execute,
                        "document.querySelectorAll('iframe.test-frame').forEach((frame) => frame.remove())")
        count = self.session.execute("return document.querySelectorAll('iframe.test-frame').length")
        for index in range(count):
            with self.subTest(frame=index):
                frame = self.session.execute(
                    "return document.querySelectorAll('iframe.test-frame')[arguments[0]]", index)
                self.session.call('POST', '/frame', {'id': frame})
                try:
                    seen = self.session.execute(
                        'return [typeof window.__TESSMORA_DESKTOP__, typeof window.__TESSMORA_IPC__, '
                        'typeof window.__TESSMORA_DROP__]')
                finally:
                    self.session.call('POST', '/frame', {'id': None})
                self.assertEqual(seen, ['undefined', 'undefined', 'undefined'])

    def test_the_window_never_leaves_the_app_origin(self):
        # A refused navigation never completes, and WebDriver waits for it until its page-load timeout, which is
        # short here; a navigation that is let through completes and changes the address.
        self.session.call('POST', '/timeouts', {'pageLoad': 2000})
        self.addCleanup(self.session.call, 'POST', '/timeouts', {'pageLoad': 300000})
        for address in ['file:///etc/passwd', 'http://127.0.0.1:9/', 'data:text/html,<p>elsewhere</p>']:
            with self.subTest(address):
                try:
                    self.session.call('POST', '/url', {'url': address})
                except WebDriverError:
                    pass
                self.assertEqual(self.session.url(), APP_ORIGIN + '/index.html')
                self.assertIs(self.session.execute('return window.__TESSMORA_DESKTOP__'), True)

    def test_the_page_opens_no_window_and_no_address_outside_the_app(self):
        outcome = self.session.execute("""
            return ['http://127.0.0.1:9/', 'file:///etc/passwd', 'about:blank', '/index.html']
              .map((address) => window.open(address) === null);
        """)
        self.assertEqual(outcome, [True, True, True, True])
        self.assertEqual(len(self.environment.xdotool('search', '--onlyvisible', '--name', '^Tessmora$')), 1)

    def return_to_the_studio(self):
        self.session.call('POST', '/url', {'url': APP_ORIGIN + '/index.html'})
        wait_until(lambda: self.session.execute('return document.readyState') == 'complete', 'the page to load')
        self.assertIs(self.session.execute('return window.__TESSMORA_DESKTOP__'), True)

    def test_the_interface_registers_no_offline_cache_script_and_warns_of_nothing(self):
        # Service workers exist here but cannot serve the app scheme; only the desktop flag keeps the interface
        # from trying. Its bundle runs again under a query (a module of its own) with register and console.warn
        # watched: a registration would be asked for while the module runs, its warning before the import settles.
        self.addCleanup(self.return_to_the_studio)
        page = dist_files()['/index.html']
        bundle = linked_key(page, r'<script type="module"[^>]* src="\./(assets/[^"]+\.js)"')
        calls = self.session.execute_async("""
            const calls = { registered: [], warned: [] };
            navigator.serviceWorker.register = (...args) => {
              calls.registered.push(String(args[0]));
              return Promise.reject(new TypeError('watched'));
            };
            console.warn = (...args) => calls.warned.push(args.map(String).join(' '));
            await import(args[0] + '?again');
            return { ...calls, available: 'serviceWorker' in navigator,
                     registrations: (await navigator.serviceWorker.getRegistrations()).length };
        """, bundle)
        self.assertEqual(calls, {'registered': [], 'warned': [], 'available': True, 'registrations': 0})

    def test_requests_are_answered_as_the_server_promises(self):
        files = dist_files()
        page = files['/index.html']
        style = linked_key(page, r'<link rel="stylesheet"[^>]* href="\./(assets/[^"]+\.css)"')
        bundle = linked_key(page, r'<script type="module"[^>]* src="\./(assets/[^"]+\.js)"')
        encoded_style = style.replace('-', '%2D', 1)
        cases = [
            ('start address', APP_ORIGIN + '/index.html', page, 'text/html'),
            ('bare origin', APP_ORIGIN, page, 'text/html'),
            ('query', '/index.html?lang=de', page, 'text/html'),
            ('fragment', '/index.html#x', page, 'text/html'),
            ('trailing slash', '/index.html/', page, 'text/html'),
            ('missing file', '/assets/missing.png', page, 'text/html'),
            ('folder name', '/icons', page, 'text/html'),
            ('dot-dot stays inside', '/assets/..%2F..%2Fetc%2Fpasswd', page, 'text/html'),
            ('invalid UTF-8', '/%FF%FE.js', page, 'text/html'),
            ('percent-encoded style sheet', encoded_style, files[style], 'text/css'),
            ('interface bundle', bundle, files[bundle], 'text/javascript'),
        ]
        for name, address, body, content_type in cases:
            with self.subTest(name):
                response = self.session.execute_async(FETCH, address)
                self.assertEqual(response['status'], 200)
                self.assertEqual(response['type'], content_type)
                self.assertEqual(base64.b64decode(response['body']), body)
                self.assertEqual(response['allowOrigin'], APP_ORIGIN)
                self.assertEqual(response['policy'] is not None, content_type == 'text/html')

    def test_page_document_policy_carries_the_hash_of_every_script_file(self):
        hashes = sorted(script_hash(data) for key, data in dist_files().items() if key.endswith(('.js', '.mjs')))
        self.assertTrue(hashes)
        policy = self.session.execute_async(FETCH, '/index.html')['policy']
        expected = POLICY.replace("'wasm-unsafe-eval'", "'wasm-unsafe-eval' " + ' '.join(hashes))
        self.assertEqual(policy, expected)
        self.assertTrue(all(len(entry) == 53 for entry in hashes))

    def test_inline_script_is_blocked_by_the_policy(self):
        outcome = self.session.execute_async("""
            const violation = new Promise((resolve) =>
              document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective),
                                        { once: true }));
            const script = document.createElement('script');
            script.textContent = 'window.inlineRan = true;';
            document.body.append(script);
            const directive = await violation;
            script.remove();
            return { directive, ran: window.inlineRan === true };
        """)
        self.assertEqual(outcome['ran'], False)
        self.assertIn(outcome['directive'], ('script-src', 'script-src-elem'))


class LanguagesAndStorage(unittest.TestCase):
    """Two launches that share one data folder, with a German system locale."""

    def test_languages_follow_the_locale_and_local_storage_outlives_a_launch(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, LANG='de_AT.UTF-8')
            try:
                with WebDriverService(environment) as service:
                    first = service.launch_app()
                    # WebKit shows pages only the most wanted language.
                    self.assertEqual(first.execute('return [navigator.language, navigator.languages[0]]'),
                                     ['de-AT', 'de-AT'])
                    first.execute("localStorage.setItem('tessmora:language', 'de')")
                    first.delete()
                    second = service.launch_app()
                    remembered = second.execute("return localStorage.getItem('tessmora:language')")
                    second.delete()
                self.assertEqual(remembered, 'de')
            finally:
                environment.remove()


def process_ended(pid: int) -> bool:
    """True once the process is gone or a zombie waiting for its parent (WebKitWebDriver) to collect it."""
    try:
        state = Path(f'/proc/{pid}/stat').read_text().rsplit(')', 1)[1].split()[0]
    except FileNotFoundError:
        return True
    return state in ('Z', 'X')


class ProcessStartAndEnd(unittest.TestCase):
    def test_ending_the_webdriver_session_closes_the_view_and_ends_the_process(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            try:
                with WebDriverService(environment) as service:
                    session = service.launch_app()
                    pid = int(environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$',
                                                  'getwindowpid')[0])
                    self.assertFalse(process_ended(pid))
                    session.delete()
                    wait_until(lambda: process_ended(pid), 'the shell to end with its session')
            finally:
                environment.remove()

    def test_without_a_display_start_fails_with_status_101(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            variables = {key: value for key, value in environment.variables.items() if key != 'DISPLAY'}
            try:
                result = subprocess.run([str(APP)], env=variables, capture_output=True, text=True, timeout=60,
                                        **AS_APP_USER)
            finally:
                environment.remove()
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stderr, 'Tessmora could not start: no display could be opened\n')
        self.assertEqual(result.stdout, '')

    def test_closing_the_window_ends_the_process_with_status_0(self):
        with VirtualDisplay() as display:
            for name, keys in [('close window', 'ctrl+w'), ('quit', 'ctrl+q')]:
                with self.subTest(name):
                    environment = AppEnvironment(display)
                    app = subprocess.Popen([str(APP)], env=environment.variables, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True, **AS_APP_USER)
                    try:
                        window = environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]
                        # Keys reach the window once it has the focus and its page is up; a page quit while it is
                        # still starting makes the web process complain as it ends.
                        wait_for_paint(environment, window)
                        environment.xdotool('windowfocus', '--sync', window)
                        environment.xdotool('key', '--clearmodifiers', keys)
                        stdout, stderr = app.communicate(timeout=60)
                    finally:
                        if app.poll() is None:
                            app.kill()
                            app.wait()
                        environment.remove()
                    self.assertEqual(app.returncode, 0)
                    self.assertEqual((stdout, stderr), ('', ''))


class WindowIconAndAbout(unittest.TestCase):
    """build/tessmora as a user starts it: its window icon, its About dialog and what it was built without."""

    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def setUp(self):
        self.environment = AppEnvironment(self.display)
        self.addCleanup(self.environment.remove)

    def test_window_icon_is_the_vector_source_rendered_at_32_pixels(self):
        with running_app(self.environment) as window:
            width, height, pixels = window_icon(self.environment, window)
        self.assertEqual((width, height, len(pixels)), (32, 32, 4096))
        self.assertEqual(pixels, rendered_icon(32))

    def test_the_window_offers_every_size_the_package_installs_that_a_window_icon_holds(self):
        # 512 is installed too, but one icon that large alone passes what X11's window icon property takes.
        with running_app(self.environment) as window:
            icons = window_icons(self.environment, window)
        self.assertEqual([(width, height) for width, height, _ in icons],
                         [(size, size) for size in (16, 32, 48, 64, 128, 256)])
        for size, _, pixels in icons:
            with self.subTest(size=size):
                self.assertEqual(pixels, rendered_icon(size))

    def test_the_web_process_compiles_scripts_on_the_thread_that_runs_them(self):
        # JavaScriptCore's concurrent JIT now and then broke a fresh WebP encoder module's first encode.
        with running_app(self.environment) as window:
            pids = wait_until(lambda: web_processes(int(self.pid_of(window))), 'the web process')
            for pid in pids:
                self.assertIn(b'JSC_useConcurrentJIT=false', Path(f'/proc/{pid}/environ').read_bytes().split(b'\0'))

    def test_the_context_menu_opens_the_about_dialog(self):
        with running_app(self.environment) as window:
            menu = open_context_menu(self.environment, window, 560, 400)
            # Its last item is "About Tessmora".
            choose_about(self.environment, menu['X'] + 30, menu['Y'] + menu['HEIGHT'] - 14)
            self.assertEqual(visible_windows(self.environment, '--name', '^Tessmora$'), [window])

    def pid_of(self, window: str) -> str:
        return self.environment.xdotool('getwindowpid', window)[0]

    def test_only_a_development_build_knows_the_development_server(self):
        for binary in (APP, WEBDRIVER_APP):
            with self.subTest(binary.name):
                self.assertNotIn(b'127.0.0.1:1420', binary.read_bytes())


if __name__ == '__main__':
    unittest.main()
