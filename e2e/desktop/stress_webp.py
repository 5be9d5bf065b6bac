"""The WebP stress in the desktop shell, run by `make stress`: real photos of 8 MP and more (build/stress-photos,
from Debian's wallpaper packages) converted to WebP as the studio converts them, through the real conversion path
of build/tessmora-test-pages, where WebKitGTK's canvas answers PNG and the worker encodes. Every result must be
byte-identical to native `cwebp -q 82 -m 4` on the very RGBA pixels that the shell handed to the worker."""

import base64
import subprocess
import tempfile
import unittest
from pathlib import Path

from shell_test_cases import DesktopTestCase
from testkit.desktop.harness import TEST_PAGES_APP
from testkit.desktop.photo_list import STRESS_PHOTOS, listed_photos
MEDIA_TYPES = {'.jpg': 'image/jpeg', '.png': 'image/png'}
# The studio's defaults for a new user: WebP at quality 82 within a long edge of 1920.
SETTINGS = {'format': 'webp', 'quality': 82, 'maxEdge': 1920}
# Two whole runs: a worker kept for all the conversions of a run, then one that replaces it. The fault that once
# needed hundreds of repeats, JavaScriptCore compiling a fresh module on another thread, is kept off by the engine
# environment that test_confinement.py reads from the web process. A fault in 1 % of conversions slips through
# these and the batch below (72) with a chance of 0.99 ** 72, about 48 %; one in 5 % with about 2.5 %.
REPEATS = 48
REPEATED_PHOTO = 'usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg'
# The studio converts its queue of at most 24 images in one run, which shares one WebP worker.
RUN_LENGTH = 24
CONVERT = 'return await window.stress.convertKept(args[0], args[1], args[2]);'
KEEP = 'window.stress.keepSource(...args);'
START_RUN = 'window.stress.startRun();'
FINISH_RUN = 'window.stress.finishRun();'


def native_webp(rgba: bytes, width: int, height: int) -> bytes:
    header = f'P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'.encode()
    with tempfile.TemporaryDirectory(prefix='tessmora-stress-') as folder:
        (Path(folder) / 'in.pam').write_bytes(header + rgba)
        subprocess.run(['cwebp', '-quiet', '-q', str(SETTINGS['quality']), '-m', '4', f'{folder}/in.pam', '-o',
                        f'{folder}/out.webp'], check=True, timeout=300)
        return (Path(folder) / 'out.webp').read_bytes()


class WebpStressInTheShell(DesktopTestCase):
    @classmethod
    def launch(cls):
        session = cls.service.launch_app(TEST_PAGES_APP)
        # A conversion of a large photo on a busy machine can take a minute; the tests wait for conditions only.
        session.driver.timeout = 900
        session.call('POST', '/timeouts', {'script': 900_000})
        return session

    def keep(self, path: str, width: int, height: int) -> None:
        data = (STRESS_PHOTOS / 'root' / path).read_bytes()
        self.session.execute_async(KEEP, path, base64.b64encode(data).decode(), Path(path).name,
                                   MEDIA_TYPES[Path(path).suffix], width, height)

    def convert(self, path: str, want_pixels: bool) -> dict:
        return self.session.execute_async(CONVERT, path, SETTINGS, want_pixels)

    def test_the_same_photo_converts_identically_to_native_every_time(self):
        path, width, height = next(photo for photo in listed_photos(STRESS_PHOTOS) if photo[0] == REPEATED_PHOTO)
        self.keep(path, width, height)
        self.session.execute(START_RUN)
        first = self.convert(path, True)
        self.assertTrue(first['ok'], first)
        native = native_webp(base64.b64decode(first['pixels']), first['width'], first['height'])
        faults = []
        for attempt in range(REPEATS):
            if attempt and attempt % RUN_LENGTH == 0:
                self.session.execute(START_RUN)
            outcome = first if attempt == 0 else self.convert(path, False)
            if not outcome['ok']:
                faults.append((attempt, outcome['error']))
            elif outcome['pixelsHash'] != first['pixelsHash']:
                faults.append((attempt, 'the worker got other pixels'))
            elif not outcome['pixelsTransferred']:
                faults.append((attempt, 'the pixel buffer was copied, not transferred'))
            elif base64.b64decode(outcome['bytes']) != native:
                faults.append((attempt, 'bytes differ from native cwebp'))
        self.session.execute(FINISH_RUN)
        self.assertEqual(faults, [], f'{len(faults)} of {REPEATS} conversions went wrong')

    def test_a_batch_of_24_photos_converts_identically_to_native(self):
        photos = listed_photos(STRESS_PHOTOS)
        self.assertEqual(len(photos), 24)
        faults = []
        self.session.execute(START_RUN)
        for path, width, height in photos:
            self.assertGreaterEqual(width * height, 8_000_000, path)
            self.keep(path, width, height)
            outcome = self.convert(path, True)
            if not outcome['ok']:
                faults.append((path, outcome['error']))
            elif max(outcome['width'], outcome['height']) != SETTINGS['maxEdge']:
                faults.append((path, f"converted to {outcome['width']} × {outcome['height']}"))
            elif base64.b64decode(outcome['bytes']) != native_webp(base64.b64decode(outcome['pixels']),
                                                                    outcome['width'], outcome['height']):
                faults.append((path, 'bytes differ from native cwebp'))
        self.session.execute(FINISH_RUN)
        self.assertEqual(faults, [])


if __name__ == '__main__':
    unittest.main()
