"""The shell's native services end to end: build/tessmora-test-pages under Xvfb, whose page loads the real
page-side modules `save` and `writeFile` as the studio does and sends their commands through the IPC bridge; the
real GTK save dialog is answered with xdotool."""

import hashlib
import re
import shutil
import subprocess
import tempfile
import unittest
import uuid
from pathlib import Path

from harness import TEST_PAGES, TEST_PAGES_APP, AppEnvironment, VirtualDisplay, WebDriverService, wait_until

# The same bytes on both sides: byte i of a test file is (i * 2654435761 mod 2^32) >> 24.
PATTERN_JS = 'Uint8Array.from({ length: args[0] }, (_, i) => Math.imul(i, 2654435761) >>> 24)'


def pattern_bytes(size: int) -> bytes:
    return bytes(((i * 2654435761) & 0xFFFFFFFF) >> 24 for i in range(size))


def sha256_of_pattern(size: int) -> str:
    digest = hashlib.sha256()
    chunk = 1 << 20
    for start in range(0, size, chunk):
        digest.update(bytes(((i * 2654435761) & 0xFFFFFFFF) >> 24 for i in range(start, min(size, start + chunk))))
    return digest.hexdigest()


SAVE_OPTIONS = {'defaultPath': 'tessmora-images.zip', 'filters': [{'name': 'ZIP', 'extensions': ['zip']}]}


class ShellPage:
    """One launch of the shell: sends commands from its page and answers its save dialogs."""

    def __init__(self, service: WebDriverService, environment: AppEnvironment):
        self.session = service.launch_app(TEST_PAGES_APP)
        self.environment = environment
        self.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')

    def close(self):
        self.session.delete()

    def xdotool(self, *args) -> list[str]:
        return subprocess.run(['xdotool', *args], env=self.environment.variables, capture_output=True, text=True,
                              check=True, timeout=60).stdout.split()

    def invoke(self, command: str, payload_js: str, headers: dict | None = None, *args):
        """Sends one command; returns {'value': reply} or {'error': rejection text}."""
        return self.session.execute_async(f"""
            const payload = {payload_js};
            return window.__TESSMORA_IPC__.invoke({command!r}, payload, args[args.length - 1]).then(
              (value) => ({{ value: value === undefined ? '<nothing>' : value }}),
              (error) => ({{ error: error.message }}));
        """, *args, headers or {})

    def write_file(self, path: str, size: int):
        """Writes `size` pattern bytes to `path` with the page-side writeFile."""
        return self.session.execute_async(f"""
            const bytes = {PATTERN_JS};
            const {{ writeFile }} = await window.loadDesktopServices();
            return writeFile(args[1], bytes).then(
              (value) => ({{ value: value === undefined ? '<nothing>' : value }}),
              (error) => ({{ error: error.message }}));
        """, size, path)

    def save(self, answer: str | None, options: dict = SAVE_OPTIONS, confirm_replace: bool = False):
        """Opens the save dialog with the page-side save and answers it: with None it cancels; otherwise it types
        `answer` (unless empty, which keeps the suggested name) and confirms."""
        before = self.visible_windows()
        self.session.execute("""
            window.pendingSave = window.loadDesktopServices().then(({ save }) => save(arguments[0])).then(
              (value) => ({ value }), (error) => ({ error: error.message }));
        """, options)
        dialog = wait_until(lambda: self.new_window(before), 'the save dialog')
        self.xdotool('windowfocus', '--sync', dialog)
        if answer is None:
            self.xdotool('key', '--clearmodifiers', 'Escape')
        else:
            if answer:
                self.xdotool('key', '--clearmodifiers', 'ctrl+a')
                self.xdotool('type', '--clearmodifiers', '--delay', '5', answer)
            before = self.visible_windows()
            self.xdotool('key', '--clearmodifiers', 'Return')
            if confirm_replace:
                # GTK asks before replacing an existing file; its default answer is to replace.
                question = wait_until(lambda: self.new_window(before), 'the replace question')
                self.xdotool('windowfocus', '--sync', question)
                self.xdotool('key', '--clearmodifiers', 'Return')
        return self.session.execute_async('return await window.pendingSave;')

    def visible_windows(self) -> set[str]:
        try:
            return set(self.xdotool('search', '--onlyvisible', '--name', ''))
        except subprocess.CalledProcessError:  # xdotool reports finding nothing as a failure
            return set()

    def new_window(self, before: set[str]) -> str | None:
        """A window with an area that appeared since `before` was taken, if any."""
        fresh = [window for window in self.visible_windows() - before if self.has_size(window)]
        return fresh[0] if fresh else None

    def has_size(self, window: str) -> bool:
        geometry = dict(line.split('=') for line in self.xdotool('getwindowgeometry', '--shell', window))
        return int(geometry['WIDTH']) > 1 and int(geometry['HEIGHT']) > 1


class NativeServices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay().__enter__()
        # GTK's file chooser keeps its settings in memory here instead of asking for a session bus.
        cls.environment = AppEnvironment(cls.display, GSETTINGS_BACKEND='memory')
        cls.service = WebDriverService(cls.environment).__enter__()
        cls.shell = ShellPage(cls.service, cls.environment)

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()
        cls.service.__exit__(None, None, None)
        cls.display.__exit__(None, None, None)
        cls.environment.remove()

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix='tessmora-saves-'))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def test_chosen_path_takes_16_mib_byte_for_byte_and_each_write_replaces_it(self):
        target = self.folder / 'tessmora-images.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        size = 16 * 1024 * 1024
        self.assertEqual(self.shell.write_file(str(target), size), {'value': '<nothing>'})
        self.assertEqual(target.stat().st_size, size)
        self.assertEqual(hashlib.sha256(target.read_bytes()).hexdigest(), sha256_of_pattern(size))
        self.assertEqual(self.shell.write_file(str(target), 1000), {'value': '<nothing>'})
        self.assertEqual(target.read_bytes(), pattern_bytes(1000))

    def test_choosing_an_existing_file_and_confirming_replaces_it_completely(self):
        target = self.folder / 'existing.zip'
        target.write_bytes(b'x' * 5000)
        self.assertEqual(self.shell.save(str(target), confirm_replace=True), {'value': str(target)})
        self.assertEqual(self.shell.write_file(str(target), 10), {'value': '<nothing>'})
        self.assertEqual(target.read_bytes(), pattern_bytes(10))

    def test_non_ascii_name_is_written_under_its_decoded_name(self):
        # Suggested by the page (folder part and name), so the name needs no typing.
        target = self.folder / 'Büro Café 写真.zip'
        options = {**SAVE_OPTIONS, 'defaultPath': str(target)}
        self.assertEqual(self.shell.save('', options), {'value': str(target)})
        self.assertEqual(self.shell.write_file(str(target), 100), {'value': '<nothing>'})
        self.assertEqual(target.read_bytes(), pattern_bytes(100))

    def test_cancelling_yields_null_and_writes_nothing(self):
        self.assertEqual(self.shell.save(None), {'value': None})
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_a_path_the_dialog_never_returned_is_forbidden_even_in_the_home_folder(self):
        for path in [Path.home() / f'tessmora-never-chosen-{uuid.uuid4().hex}.zip', self.folder / 'other.zip']:
            with self.subTest(str(path)):
                self.assertEqual(self.shell.write_file(str(path), 10), {'error': f'forbidden path: {path}'})
                self.assertFalse(path.exists())

    def test_the_two_service_modules_are_content_tagged_scripts_that_import_the_interface_bundle(self):
        page = (TEST_PAGES / 'index.html').read_text()
        bundle = re.search(r'src="\./assets/(index-[\w-]+\.js)"', page).group(1)
        for module in ['save-dialog', 'write-file']:
            with self.subTest(module):
                files = [path for path in (TEST_PAGES / 'assets').glob('*.js')
                         if re.fullmatch(module + r'-[\w-]{8}\.js', path.name)]
                self.assertEqual(len(files), 1, files)
                imports = re.findall(r'from\s*"\./([^"]+)"', files[0].read_text())
                self.assertEqual(imports, [bundle])

    def test_read_and_unknown_commands_are_refused(self):
        for command in ['fs/read-file', 'fs/read-text-file', 'nonsense']:
            with self.subTest(command):
                reply = self.shell.invoke(command, "({ path: '/etc/hostname' })")
                self.assertEqual(reply, {'error': f'refused: command {command} not allowed for window main'})

    def test_a_request_without_this_launchs_key_is_refused(self):
        target = self.folder / 'keyed.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        for name, key_headers, reply in [('wrong key', {'Tessmora-IPC-Key': '0' * 64}, 'refused: wrong launch key'),
                                         ('no key', {}, 'refused: no launch key')]:
            with self.subTest(name):
                outcome = self.shell.session.execute_async("""
                    const response = await fetch('ipc://localhost/fs/write-file', {
                      method: 'POST', body: new Uint8Array([1, 2, 3]),
                      headers: { ...args[1], path: encodeURIComponent(args[0]), options: 'undefined' } });
                    return { status: response.status, text: await response.text() };
                """, str(target), key_headers)
                self.assertEqual(outcome, {'status': 400, 'text': reply})
                self.assertFalse(target.exists())


class ScopeAcrossLaunches(unittest.TestCase):
    def test_after_a_restart_the_earlier_path_is_refused(self):
        folder = Path(tempfile.mkdtemp(prefix='tessmora-saves-'))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        target = folder / 'out.zip'
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, GSETTINGS_BACKEND='memory')
            self.addCleanup(environment.remove)
            with WebDriverService(environment) as service:
                first = ShellPage(service, environment)
                self.assertEqual(first.save(str(target)), {'value': str(target)})
                self.assertEqual(first.write_file(str(target), 10), {'value': '<nothing>'})
                first.close()
                second = ShellPage(service, environment)
                try:
                    self.assertEqual(second.write_file(str(target), 20), {'error': f'forbidden path: {target}'})
                finally:
                    second.close()
        self.assertEqual(target.read_bytes(), pattern_bytes(10))


if __name__ == '__main__':
    unittest.main()
