"""The real studio inside the desktop shell: build/tessmora-webdriver under Xvfb, used as a person would. Files
come in through the file input and by a drop from another application; results are saved through the real GTK
save dialog, answered with xdotool, and checked on disk by real readers."""

import os
import shutil
import subprocess
import unittest
import zipfile
from pathlib import Path

from drag_source import DragHand, DragSource
from file_watch import OpenWatch
from shell_test_cases import SavingTestCase
from studio_fixtures import AQUA, ARC, FLOWER, MEADOW, PHOTOS, PRESS_AND_AWAIT_SAVE
from testkit.desktop.harness import app_folder, wait_until
from testkit.desktop.studio_page import open_studio, press, wait_for_notice

IMAGEMAGICK = '/usr/bin/convert'


def identify(path: Path) -> str:
    return subprocess.run([IMAGEMAGICK, str(path), '-format', '%m %w %h', 'info:'], capture_output=True, text=True,
                          check=True, timeout=60).stdout


class StudioInTheShell(SavingTestCase):
    def setUp(self):
        super().setUp()
        # A fresh studio in English for every test.
        open_studio(self.session, 'en')

    def wait_for_notice(self, text: str):
        wait_for_notice(self.session, text)

    def texts(self, selector: str) -> list[str]:
        return self.session.execute('return Array.from(document.querySelectorAll(arguments[0]), (e) => e.innerText)',
                                    selector)

    def press(self, selector: str, text: str = ''):
        press(self.session, selector, text)

    def save(self, selector: str, text: str = '', dismiss: bool = False, path: str = '') -> str:
        """Presses a save button, answers the GTK save dialog (keeping the suggested name, in this test's folder,
        typing `path` instead, or dismissing it) and returns the notice the save ends with."""
        return self.shell.answer_save_dialog(PRESS_AND_AWAIT_SAVE, [selector, text], None if dismiss else path,
                                             folder_before_suggestion=str(self.folder))

    def add_and_convert(self, *paths: Path):
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), '\n'.join(map(str, paths)))
        self.wait_for_notice(f'{len(paths)} image{"s" if len(paths) > 1 else ""} added.')
        self.press('.format-option', 'JPG')
        self.press('.primary', 'Convert')
        self.wait_for_notice(f'Converted {len(paths)} of {len(paths)} image{"s" if len(paths) > 1 else ""}.')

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

    # Each decode of a run waits until the test lets it go, so the test knows which item is in hand. The shell
    # decodes through image elements.
    HOLD_DECODES = """
        const decode = HTMLImageElement.prototype.decode;
        window.heldDecodes = [];
        HTMLImageElement.prototype.decode = function () {
            return new Promise((go) => window.heldDecodes.push(go)).then(() => decode.call(this));
        };
    """
    # The fill's drawn share of the convert button, or null without a fill.
    FILL_SHARE = """
        const fill = document.querySelector('.convert-button .convert-fill');
        const button = document.querySelector('.convert-button');
        return fill && fill.getBoundingClientRect().width / button.getBoundingClientRect().width;
    """

    def release_decode(self, count: int):
        wait_until(lambda: self.session.execute('return window.heldDecodes.length') >= count, f'decode {count}')
        self.session.execute('window.heldDecodes[arguments[0] - 1]()', count)

    def wait_for_fill(self, share: float):
        wait_until(lambda: abs((self.session.execute(self.FILL_SHARE) or 0) - share) < 0.01,
                   f'a fill of {share:.2f} (it is {self.session.execute(self.FILL_SHARE)})', timeout=30)

    def test_a_webp_run_fills_the_convert_button_and_stops_after_the_item_in_hand(self):
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), f'{FLOWER}\n{MEADOW}\n{AQUA}')
        self.wait_for_notice('3 images added.')
        self.session.execute(self.HOLD_DECODES)
        self.press('.primary', 'Convert 3 images')
        self.wait_for_notice('Converting image 1 of 3…')
        self.assertEqual(self.texts('.convert-row button'), ['Converting…', 'Stop'])
        self.assertEqual(self.session.execute(
            "return document.querySelector('.convert-fill').getAttribute('aria-hidden')"), 'true')
        self.wait_for_fill(1 / 3)
        self.release_decode(1)
        self.wait_for_notice('Converting image 2 of 3…')
        self.wait_for_fill(2 / 3)
        self.press('.stop-button', 'Stop')
        self.assertEqual(self.session.execute("return document.querySelector('.stop-button').disabled"), True)
        self.release_decode(2)
        self.wait_for_notice('Stopped. Converted 2 of 3 images.')
        self.assertEqual(len(self.texts('.file-result')), 2)
        self.assertEqual(self.texts('.row-error'), [])
        self.assertEqual(self.texts('.convert-row button'), ['Convert 3 images'])
        self.assertIsNone(self.session.execute(self.FILL_SHARE))
        self.assertEqual(self.session.execute("return document.activeElement.classList.contains('convert-button')"),
                         True)
        self.session.execute("""
            const select = document.querySelector('.language-control select');
            select.value = 'de';
            select.dispatchEvent(new Event('change', { bubbles: true }));
        """)
        self.wait_for_notice('Gestoppt. 2 von 3 Bildern konvertiert.')

    def test_the_stop_control_is_named_in_german(self):
        open_studio(self.session, 'de')
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), str(MEADOW))
        self.wait_for_notice('1 Bild hinzugefügt.')
        self.session.execute(self.HOLD_DECODES)
        self.press('.primary', '1 Bild konvertieren')
        wait_until(lambda: self.texts('.convert-row button') == ['Wird konvertiert …', 'Stoppen'], 'the stop control',
                   timeout=30)
        self.release_decode(1)
        self.wait_for_notice('1 von 1 Bild konvertiert.')

    def test_cut_off_files_through_the_file_input_are_refused_as_damaged(self):
        # Cut part-way through their image data, as an interrupted copy leaves them: each header is whole, and the
        # web view would decode each into a partly empty picture. With transparency cwebp writes the extended
        # format, whose first chunk stays whole.
        webp = self.folder / 'wallpaper.webp'
        subprocess.run(['cwebp', '-quiet', '-q', '80', str(ARC), '-o', str(webp)], check=True, timeout=120)
        cut = {
            'cut-photo.jpg': AQUA.read_bytes()[:30_000],
            'cut-wallpaper.png': ARC.read_bytes()[:100_000],
            'cut-wallpaper.webp': webp.read_bytes()[:webp.stat().st_size // 2],
        }
        for name, data in cut.items():
            (self.folder / name).write_bytes(data)
        picker = self.session.find('.drop-zone input[type=file]')
        self.session.send_keys(picker, '\n'.join([*(str(self.folder / name) for name in cut), str(FLOWER)]))
        # WebKit's innerText runs the notice's lines together; its text content keeps their line feeds.
        lines = [f'{name} · This image is damaged or uses an unsupported encoding.' for name in cut]
        shown = "return document.querySelector('.notice.error p')?.textContent"
        wait_until(lambda: self.session.execute(shown) == '\n'.join(lines), 'the damaged lines', timeout=120)
        self.assertEqual(self.texts('.file-name'), ['FreshFlower.jpg'])

    def drop_on_the_drop_zone(self, paths: list[Path], before_release=lambda: None):
        """Drags `paths` from another application onto the drop zone and lets go there."""
        target = self.session.execute("""
            const box = document.querySelector('.drop-zone').getBoundingClientRect();
            return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
        """)
        with DragSource(self.environment, paths) as source:
            hand = DragHand(self.environment, source, lambda: self.session.execute(
                "return document.querySelector('.drop-zone').className"))
            try:
                hand.drag_to(*target, lambda: self.session.execute(
                    "return document.querySelector('.drop-zone.dragging') !== null"), 'the drop zone to show the drag')
                wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
                before_release()
            finally:
                hand.release()

    def test_drop_from_another_application_then_jpeg_saved_as_a_zip_archive(self):
        self.drop_on_the_drop_zone([FLOWER, MEADOW])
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

    def test_each_dropped_entry_that_is_no_readable_file_gets_its_line_in_the_drops_order(self):
        gone = self.folder / 'gone.jpg'
        shutil.copy(MEADOW, gone)
        pipe = self.folder / 'pipe.png'
        os.mkfifo(pipe)
        link = self.folder / 'Shortcut'
        link.symlink_to(PHOTOS, target_is_directory=True)
        self.drop_on_the_drop_zone([link, FLOWER, gone, pipe], before_release=gone.unlink)
        lines = [f'{name} · Could not read this file.' for name in ('Shortcut', 'gone.jpg', 'pipe.png')]
        self.wait_for_notice_lines(lines)
        self.assertEqual(self.texts('.file-name'), ['FreshFlower.jpg'])

        # A drop made only of such entries is accounted for too.
        self.drop_on_the_drop_zone([pipe])
        self.wait_for_notice_lines(['pipe.png · Could not read this file.'])

    def wait_for_notice_lines(self, lines: list[str]):
        # WebKit's innerText runs the notice's lines together; its text content keeps their line feeds.
        shown = "return document.querySelector('.notice p')?.textContent"
        wait_until(lambda: self.session.execute(shown) == '\n'.join(lines), f'the notice lines {lines}', timeout=120)

    def test_a_dropped_folder_brings_its_images_in_name_order_and_says_what_it_skipped(self):
        holiday = self.folder / 'Holiday'
        (holiday / 'Day 1').mkdir(parents=True)
        shutil.copy(MEADOW, holiday / 'b meadow.jpg')
        shutil.copy(FLOWER, holiday / 'A flower.JPG')
        (holiday / 'notes.txt').write_text('not an image\n')
        (holiday / '.thumbnails.db').write_text('hidden')
        shutil.copy(AQUA, holiday / 'Day 1' / 'deeper.jpg')
        (holiday / 'link.jpg').symlink_to(AQUA)
        watches = [OpenWatch(path) for path in (AQUA, holiday / 'Day 1' / 'deeper.jpg', holiday / 'notes.txt')]
        try:
            self.drop_on_the_drop_zone([holiday])
            self.wait_for_notice_lines(['2 images added.', "3 files in 'Holiday' were skipped."])
            self.assertEqual([watch.touched() for watch in watches], [False, False, False])
        finally:
            for watch in watches:
                watch.close()
        self.assertEqual(self.texts('.file-name'), ['A flower.JPG', 'b meadow.jpg'])
        self.session.execute("""
            const select = document.querySelector('.language-control select');
            select.value = 'de';
            select.dispatchEvent(new Event('change', { bubbles: true }));
        """)
        self.wait_for_notice_lines(['2 Bilder hinzugefügt.', '3 Dateien in \u201eHoliday\u201c wurden übersprungen.'])

    def test_a_drop_onto_a_full_queue_reads_no_file(self):
        copies = [self.folder / f'photo {index:02}.jpg' for index in range(24)]
        for copy in copies:
            shutil.copy(MEADOW, copy)
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), '\n'.join(map(str, copies)))
        self.wait_for_notice('24 images added.')
        self.assertEqual(self.session.execute("return document.querySelector('.drop-button').disabled"), True)
        dropped = [FLOWER, AQUA, MEADOW]
        watches = [OpenWatch(path, OpenWatch.IN_ACCESS) for path in dropped]
        try:
            # The drop zone's button is disabled, but the zone still takes a drop: the studio answers it.
            self.drop_on_the_drop_zone(dropped)
            self.wait_for_notice('The queue holds up to 24 images. 3 files were skipped.')
            self.assertEqual([watch.touched() for watch in watches], [False, False, False])
        finally:
            for watch in watches:
                watch.close()

    def test_dismissing_the_save_dialog_leaves_no_notice_and_writes_nothing(self):
        self.add_and_convert(MEADOW)
        self.assertEqual(self.save('.secondary', 'Download JPG', dismiss=True), '')
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_the_dialog_suggests_the_result_name_made_safe_and_that_name_lands(self):
        sources = app_folder('tessmora-sources-')
        self.addCleanup(shutil.rmtree, sources, ignore_errors=True)
        for source, saved in [('my:photo?.png', 'my_photo_-tessmora.jpg'), ('Büro Café 写真.png', 'Büro Café 写真-tessmora.jpg')]:
            with self.subTest(source):
                path = sources / source
                subprocess.run([IMAGEMAGICK, '-size', '64x48', 'gradient:teal-orange', f'PNG:{path}'], check=True, timeout=60)
                self.add_and_convert(path)
                self.assertEqual(self.save('.download-button'), 'Image saved.')
                self.assertEqual(list(self.folder.iterdir()), [self.folder / saved])
                self.assertEqual(identify(self.folder / saved), 'JPEG 64 48')
                (self.folder / saved).unlink()
                self.press('.text-button', 'Clear all')

    def test_a_failing_write_shows_the_save_error_and_keeps_the_results(self):
        # Tests run as root, for whom permission bits forbid nothing, so the failure comes from the kernel: /proc
        # takes no new files, whoever asks. The name matches nothing there, so the dialog's completion list stays
        # closed and cannot swallow the Return that confirms.
        self.add_and_convert(MEADOW)
        self.assertEqual(self.save('.secondary', 'Download JPG', path='/proc/GreenMeadow-tessmora.jpg'),
                         'The file could not be saved. Check the destination and try again.')
        self.assertFalse(Path('/proc/GreenMeadow-tessmora.jpg').exists())
        self.assertEqual(len(self.texts('.file-result')), 1)


if __name__ == '__main__':
    unittest.main()
