"""The real studio inside the desktop shell: build/tessmora-webdriver under Xvfb, used as a person would. Files
come in through the file input and by a drop from another application; results are saved through the real GTK
save dialog, answered with xdotool, and checked on disk by real readers."""

import subprocess
import unittest
import zipfile
from pathlib import Path

from drag_source import DragHand, DragSource
from harness import APP_ORIGIN, ROOT, WEBDRIVER_APP, wait_until
from services_page import SavingTestCase, ShellPage

# Fetched by `make test-desktop` (e2e/desktop/fetch-photos.ts).
PHOTOS = ROOT / 'build' / 'test-photos' / 'root' / 'usr' / 'share' / 'backgrounds' / 'mate' / 'nature'
FLOWER = PHOTOS / 'FreshFlower.jpg'  # 1600 × 1203
MEADOW = PHOTOS / 'GreenMeadow.jpg'  # 1280 × 1024
IMAGEMAGICK = '/usr/bin/convert'

NOTICE = "return document.querySelector('[aria-live=polite]').innerText.trim();"

# Presses a button of the studio (the first match of the selector, among those whose text holds the given text)
# and leaves in window.pendingSave a promise of the notice that the save ends with, once the studio is idle again.
PRESS_AND_AWAIT_SAVE = """
const [selector, text] = arguments;
const button = Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.includes(text));
button.click();
window.pendingSave = new Promise((resolve) => {
  const idle = () => !document.querySelector('.text-button').disabled;
  const poll = () => (idle() ? resolve(document.querySelector('[aria-live=polite]').innerText.trim()) : setTimeout(poll, 50));
  setTimeout(poll, 50);
});
"""


def identify(path: Path) -> str:
    return subprocess.run([IMAGEMAGICK, str(path), '-format', '%m %w %h', 'info:'], capture_output=True, text=True,
                          check=True, timeout=60).stdout


class StudioInTheShell(SavingTestCase):
    @classmethod
    def launch(cls):
        cls.shell = ShellPage(cls.service, cls.environment, WEBDRIVER_APP)
        return cls.shell.session

    def setUp(self):
        super().setUp()
        # A fresh studio in English for every test.
        self.session.execute("localStorage.setItem('tessmora:language', 'en')")
        self.session.call('POST', '/url', {'url': APP_ORIGIN + '/index.html'})
        wait_until(lambda: self.session.execute("return document.querySelector('.drop-button') !== null"),
                   'the studio to render')

    def notice(self) -> str:
        return self.session.execute(NOTICE)

    def wait_for_notice(self, text: str):
        wait_until(lambda: self.notice() == text, f'the notice "{text}" (it reads "{self.notice()}")', timeout=120)

    def texts(self, selector: str) -> list[str]:
        return self.session.execute('return Array.from(document.querySelectorAll(arguments[0]), (e) => e.innerText)',
                                    selector)

    def press(self, selector: str, text: str = ''):
        self.session.execute("""
            const [selector, text] = arguments;
            Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.includes(text)).click();
        """, selector, text)

    def save(self, selector: str, text: str = '', dismiss: bool = False) -> str:
        """Presses a save button, answers the GTK save dialog (keeping the suggested name, in this test's folder,
        or dismissing it) and returns the notice the save ends with."""
        return self.shell.answer_save_dialog(PRESS_AND_AWAIT_SAVE, [selector, text], None if dismiss else '',
                                             folder_before_suggestion=str(self.folder))

    def test_file_input_then_webp_through_the_worker_saved_through_the_dialog(self):
        notes = self.folder / 'notes.txt'
        notes.write_text('not an image\n')
        picker = self.session.find('.drop-zone input[type=file]')
        self.session.send_keys(picker, f'{FLOWER}\n{notes}')
        self.wait_for_notice('notes.txt · Choose a JPG, PNG or WebP image.')
        self.assertEqual(self.texts('.file-detail'), ['JPG · 1600 × 1203 · 79 KiB'])

        self.press('.primary', 'Convert 1 image')
        self.wait_for_notice('Converted 1 of 1 image.')
        self.assertRegex(self.texts('.file-result')[0], r'^WebP · 1600 × 1203 · [\d.]+ KiB$')

        self.assertEqual(self.save('.download-button'), 'Image saved.')
        saved = self.folder / 'FreshFlower-tessmora.webp'
        self.assertEqual(sorted(self.folder.iterdir()), [saved, notes])
        subprocess.run(['webpinfo', '-quiet', str(saved)], check=True, timeout=60)
        self.assertEqual(identify(saved), 'WEBP 1600 1203')

    def test_drop_from_another_application_then_jpeg_saved_as_a_zip_archive(self):
        target = self.session.execute("""
            const box = document.querySelector('.drop-button').getBoundingClientRect();
            return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
        """)
        with DragSource(self.environment, [FLOWER, MEADOW]) as source:
            hand = DragHand(self.environment, source, lambda: self.session.execute(
                "return document.querySelector('.drop-zone').className"))
            try:
                hand.drag_to(*target, lambda: self.session.execute(
                    "return document.querySelector('.drop-zone.dragging') !== null"), 'the drop zone to show the drag')
                wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
            finally:
                hand.release()
        self.wait_for_notice('2 images added.')
        self.assertEqual(self.texts('.file-name'), ['FreshFlower.jpg', 'GreenMeadow.jpg'])

        self.press('.format-option', 'JPG')
        self.press('.primary', 'Convert 2 images')
        self.wait_for_notice('Converted 2 of 2 images.')
        self.assertEqual(self.save('.secondary', 'Download ZIP'), 'ZIP archive saved.')

        archive = self.folder / 'tessmora-images.zip'
        self.assertEqual(list(self.folder.iterdir()), [archive])
        tested = subprocess.run(['unzip', '-t', str(archive)], capture_output=True, text=True, timeout=60)
        self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)
        with zipfile.ZipFile(archive) as opened:
            self.assertIsNone(opened.testzip())
            self.assertEqual(opened.namelist(), ['FreshFlower-tessmora.jpg', 'GreenMeadow-tessmora.jpg'])
            opened.extractall(self.folder / 'unpacked')
        self.assertEqual(identify(self.folder / 'unpacked' / 'FreshFlower-tessmora.jpg'), 'JPEG 1600 1203')
        self.assertEqual(identify(self.folder / 'unpacked' / 'GreenMeadow-tessmora.jpg'), 'JPEG 1280 1024')

    def test_dismissing_the_save_dialog_leaves_no_notice_and_writes_nothing(self):
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), str(MEADOW))
        self.wait_for_notice('1 image added.')
        self.press('.format-option', 'JPG')
        self.press('.primary', 'Convert 1 image')
        self.wait_for_notice('Converted 1 of 1 image.')
        self.assertEqual(self.save('.secondary', 'Download JPG', dismiss=True), '')
        self.assertEqual(list(self.folder.iterdir()), [])


if __name__ == '__main__':
    unittest.main()
