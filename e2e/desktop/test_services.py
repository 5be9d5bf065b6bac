"""The shell's native services end to end: build/tessmora-webdriver under Xvfb, whose studio page loads its own
page-side modules `save` and `writeFile` as its first save does and sends their commands through the IPC bridge;
the real GTK save dialog is answered with xdotool."""

import hashlib
import re
import shutil
import unittest
import uuid
from pathlib import Path

from shell_test_cases import SavingTestCase
from testkit.desktop.harness import (DIST, IN_MEMORY_SETTINGS, AppEnvironment, VirtualDisplay, WebDriverService,
                                     app_folder, give_to_app_user)
from testkit.desktop.services_page import SAVE_OPTIONS, ShellPage, pattern_bytes


class NativeServices(SavingTestCase):
    def test_the_chosen_path_takes_each_write_whole_replacing_the_one_before(self):
        # One round trip through the real dialog, onto a file that exists (it asks to confirm the replace); the path
        # chosen then takes every write, each replacing the file completely, down to none at all. The C++ tests
        # cover the write's own cases.
        target = self.folder / 'existing.zip'
        target.write_bytes(b'x' * 5000)
        give_to_app_user(target)
        self.assertEqual(self.shell.save(str(target), confirm_replace=True), {'value': str(target)})
        for size in [16 * 1024 * 1024, 1000, 10, 0]:
            with self.subTest(size=size):
                self.assertEqual(self.shell.write_file(str(target), size), {'value': '<nothing>'})
                self.assertEqual(hashlib.sha256(target.read_bytes()).digest(),
                                 hashlib.sha256(pattern_bytes(size)).digest())

    def test_non_ascii_name_is_written_under_its_decoded_name(self):
        # Suggested by the page (folder part and name), so the name needs no typing.
        target = self.folder / 'Büro Café 写真.zip'
        options = {**SAVE_OPTIONS, 'defaultPath': str(target)}
        self.assertEqual(self.shell.save('', options), {'value': str(target)})
        self.assertEqual(self.shell.write_file(str(target), 100), {'value': '<nothing>'})
        self.assertEqual(target.read_bytes(), pattern_bytes(100))

    def test_a_failing_write_rejects_with_the_path_and_the_system_error(self):
        # /proc takes no new files, even for root, who passes every permission check.
        path = '/proc/tessmora-images.zip'
        self.assertEqual(self.shell.save(path), {'value': path})
        outcome = self.shell.write_file(path, 10)
        self.assertTrue(outcome.get('error', '').startswith(f'cannot open {path}: '), outcome)
        self.assertFalse(Path(path).exists())

    def test_cancelling_yields_null_and_writes_nothing(self):
        self.assertEqual(self.shell.save(None), {'value': None})
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_a_path_the_dialog_never_returned_is_forbidden_even_in_the_home_folder(self):
        for path in [Path.home() / f'tessmora-never-chosen-{uuid.uuid4().hex}.zip', self.folder / 'other.zip']:
            with self.subTest(str(path)):
                self.assertEqual(self.shell.write_file(str(path), 10), {'error': f'forbidden path: {path}'})
                self.assertFalse(path.exists())

    def test_the_two_service_modules_are_content_tagged_scripts_that_import_the_interface_bundle(self):
        page = (DIST / 'index.html').read_text()
        bundle = re.search(r'src="\./assets/(index-[\w-]+\.js)"', page).group(1)
        for module in ['save-dialog', 'write-file']:
            with self.subTest(module):
                files = [path for path in (DIST / 'assets').glob('*.js')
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
        folder = app_folder('tessmora-saves-')
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        target = folder / 'out.zip'
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, **IN_MEMORY_SETTINGS)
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
