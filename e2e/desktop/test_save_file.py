"""Saving a ZIP archive inside the desktop shell as the studio does: build/tessmora-test-pages under Xvfb builds the
archive with the real `buildZipArchive` and hands it to the real `saveFile`, whose dialog (the real GTK one) is
answered with xdotool and whose bytes the shell's write-file service writes."""

import hashlib
import subprocess
import unittest
import zipfile
from pathlib import Path

from harness import TEST_PAGES, TEST_PAGES_APP
from services_page import SavingTestCase, ShellPage, pattern_bytes

ARCHIVE_NAME = 'tessmora-images.zip'

# Three results as the queue hands them over: a non-ASCII name and two names that differ only in case.
RESULTS = [
    ('Café-tessmora.png', pattern_bytes(1500)),
    ('cat-tessmora.webp', pattern_bytes(700)[::-1]),
    ('Cat-tessmora.webp', b'RIFF' + pattern_bytes(300)),
]
ENTRY_NAMES = ['Café-tessmora.png', 'cat-tessmora.webp', 'Cat-tessmora-2.webp']

# Builds the archive in the page and keeps it for the save; hands back its type and bytes.
BUILD_ARCHIVE = """
    const sources = args[0].map(([name, bytes]) => ({ name, blob: new Blob([Uint8Array.from(bytes)]) }));
    window.builtArchive = await window.buildZipArchive(sources);
    return { type: window.builtArchive.type, bytes: Array.from(new Uint8Array(await window.builtArchive.arrayBuffer())) };
"""

# Saves the built archive with saveFile. The services object that saveFile loads is wrapped for this one save, so
# the outcome also tells what the dialog was asked for and how many writes were sent; the real services still run.
SAVE_ARCHIVE = """
    const name = arguments[0];
    const archive = window.builtArchive;
    window.pendingSave = window.loadDesktopServices().then(async (services) => {
      const { save, writeFile } = services;
      const asked = [];
      let writes = 0;
      services.save = (options) => (asked.push(options), save(options));
      services.writeFile = (path, bytes) => ((writes += 1), writeFile(path, bytes));
      try {
        const outcome = await window.saveFile(archive, name).then(
          (value) => ({ value }), (error) => ({ error: error.message }));
        return { ...outcome, asked, writes };
      } finally {
        Object.assign(services, { save, writeFile });
      }
    });
"""


class SaveFileInShell(SavingTestCase):
    # saveFile with names of the test's choosing, which the studio never suggests, needs the test front end.
    @classmethod
    def launch(cls):
        cls.shell = ShellPage(cls.service, cls.environment, TEST_PAGES_APP, TEST_PAGES)
        return cls.shell.session

    def setUp(self):
        super().setUp()
        built = self.shell.session.execute_async(BUILD_ARCHIVE, [[name, list(data)] for name, data in RESULTS])
        self.assertEqual(built['type'], 'application/zip')
        self.archive = bytes(built['bytes'])

    def save_archive(self, name: str, answer: str | None, **answering) -> dict:
        return self.shell.answer_save_dialog(SAVE_ARCHIVE, [name], answer, **answering)

    def test_archive_kept_under_the_suggested_name_lands_byte_identical_and_real_readers_accept_it(self):
        outcome = self.save_archive(ARCHIVE_NAME, '', folder_before_suggestion=str(self.folder))
        target = self.folder / ARCHIVE_NAME
        self.assertEqual(outcome, {'value': True, 'writes': 1, 'asked': [
            {'defaultPath': ARCHIVE_NAME, 'filters': [{'name': 'ZIP', 'extensions': ['zip']}]}]})
        self.assertEqual(list(self.folder.iterdir()), [target])
        self.assertEqual(hashlib.sha256(target.read_bytes()).hexdigest(), hashlib.sha256(self.archive).hexdigest())

        # unzip prints the non-ASCII name in the encoding of its locale, so its report is read leniently.
        tested = subprocess.run(['unzip', '-t', str(target)], capture_output=True, timeout=60)
        self.assertEqual(tested.returncode, 0, (tested.stdout + tested.stderr).decode(errors='replace'))
        with zipfile.ZipFile(target) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.namelist(), ENTRY_NAMES)
            self.assertEqual([archive.read(name) for name in ENTRY_NAMES], [data for _, data in RESULTS])

    def test_the_dialog_suggests_the_sanitised_name_and_that_name_lands_when_kept(self):
        for name, suggested, extension in [
            ('my:images?.zip', 'my_images_.zip', 'zip'),
            ('Büro/Café Bilder.zip', 'Büro_Café Bilder.zip', 'zip'),
            ('Tessmora Images.ZIP', 'Tessmora Images.ZIP', 'ZIP'),
        ]:
            with self.subTest(name):
                outcome = self.save_archive(name, '', folder_before_suggestion=str(self.folder))
                target = self.folder / suggested
                self.assertEqual(outcome, {'value': True, 'writes': 1, 'asked': [
                    {'defaultPath': suggested, 'filters': [{'name': 'ZIP', 'extensions': [extension]}]}]})
                self.assertEqual(list(self.folder.iterdir()), [target])
                self.assertEqual(target.read_bytes(), self.archive)
                target.unlink()

    def test_cancelling_completes_with_false_and_writes_nothing(self):
        outcome = self.save_archive(ARCHIVE_NAME, None)
        self.assertIs(outcome['value'], False)
        self.assertEqual(outcome['writes'], 0)
        self.assertEqual(len(outcome['asked']), 1)
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_a_failing_write_rejects_with_the_path_and_the_system_error(self):
        # Tests run as root, for whom permission bits forbid nothing, so the failure comes from the kernel: /proc
        # takes no new files, whoever asks. The name matches nothing there, so the dialog's completion list stays
        # closed and cannot swallow the Return that confirms.
        path = '/proc/tessmora-images.zip'
        outcome = self.save_archive(ARCHIVE_NAME, path)
        self.assertEqual(outcome['writes'], 1)
        self.assertNotIn('value', outcome)
        self.assertTrue(outcome['error'].startswith(f'cannot open {path}: '), outcome['error'])
        self.assertFalse(Path(path).exists())

if __name__ == '__main__':
    unittest.main()
