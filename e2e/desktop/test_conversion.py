"""Conversion inside the desktop shell: build/tessmora-test-pages (the shell around a test front end that runs the
real convertImage) under Xvfb through WebKitWebDriver, with source files made by ImageMagick at test time and the
results read back by Debian's WebP tools and ImageMagick."""

import base64
import subprocess
import tempfile
import unittest
from pathlib import Path

from shell_test_cases import DesktopTestCase
from test_shell import POLICY, script_hash
from testkit.desktop.harness import TEST_PAGES, TEST_PAGES_APP

IMAGEMAGICK = '/usr/bin/convert'  # the real ImageMagick; some machines put a stand-in first on PATH
MEDIA_TYPES = {'jpeg': 'image/jpeg', 'png': 'image/png', 'webp': 'image/webp'}
DISC = (30, 144, 255)


def run(*command: str) -> bytes:
    return subprocess.run(command, check=True, capture_output=True, timeout=120).stdout


def imagemagick(*args: str, output: str) -> bytes:
    return run(IMAGEMAGICK, *args, output + ':-')


class Pam:
    """A decoded image as a PAM file holds it: 8-bit samples, row by row from the top."""

    def __init__(self, data: bytes):
        header, _, self.samples = data.partition(b'ENDHDR\n')
        fields = dict(line.split(' ', 1) for line in header.decode().splitlines()[1:] if ' ' in line)
        self.width, self.height, self.depth = int(fields['WIDTH']), int(fields['HEIGHT']), int(fields['DEPTH'])
        assert fields['MAXVAL'] == '255', fields

    def pixel(self, x: int, y: int) -> tuple:
        start = (y * self.width + x) * self.depth
        return tuple(self.samples[start:start + self.depth])


def decode(data: bytes, media_type: str) -> Pam:
    """Checks the file with the format's own tools and decodes it to RGBA."""
    with tempfile.TemporaryDirectory(prefix='tessmora-result-') as folder:
        path = Path(folder) / 'result'
        path.write_bytes(data)
        if media_type == 'image/webp':
            run('webpinfo', '-quiet', str(path))  # fails on a malformed RIFF WebP file
            run('dwebp', '-quiet', str(path), '-pam', '-o', str(path) + '.pam')
            return Pam(Path(str(path) + '.pam').read_bytes())
        format_name = {'image/jpeg': 'JPEG', 'image/png': 'PNG'}[media_type]
        return Pam(imagemagick(f'{format_name}:{path}', '-alpha', 'on', '-depth', '8', output='PAM'))


def near(actual: tuple, expected: tuple, tolerance: int) -> bool:
    return len(actual) == len(expected) and all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


CONVERT = 'return await window.convertInShell(args[0]);'


class ConversionInTheShell(DesktopTestCase):
    """One launch of the test build; each case converts a real file with the real pipeline inside WebKitGTK."""

    @classmethod
    def setUpClass(cls):
        # A 300 × 200 PNG whose corners are transparent around an opaque disc, and a 640 × 480 JPEG photo stand-in.
        cls.sources = {
            'badge.png': ('image/png', 300, 200, imagemagick(
                '-size', '300x200', 'xc:none', '-fill', 'rgb(%d,%d,%d)' % DISC, '-draw', 'circle 150,100 150,30',
                output='PNG32')),
            'scene.jpg': ('image/jpeg', 640, 480, imagemagick(
                '-size', '640x480', 'gradient:teal-orange', '-quality', '90', output='JPEG')),
        }
        super().setUpClass()

    @classmethod
    def launch(cls):
        return cls.service.launch_app(TEST_PAGES_APP)

    def convert(self, source: str, format_name: str, quality: int, max_edge):
        media_type, width, height, data = self.sources[source]
        outcome = self.session.execute_async(CONVERT, {
            'bytes': base64.b64encode(data).decode(), 'name': source, 'type': media_type, 'width': width,
            'height': height, 'settings': {'format': format_name, 'quality': quality, 'maxEdge': max_edge},
        })
        self.assertTrue(outcome['ok'], outcome)
        return outcome

    def test_pages_are_served_with_the_shell_policy(self):
        # The conversions below run in a page that gets the same policy header as the interface.
        hashes = sorted(script_hash(path.read_bytes()) for path in TEST_PAGES.rglob('*.js'))
        policy = self.session.execute_async(
            "return (await fetch('./index.html')).headers.get('content-security-policy');")
        self.assertEqual(policy, POLICY.replace("'wasm-unsafe-eval'", "'wasm-unsafe-eval' " + ' '.join(hashes)))

    def test_conversion(self):
        # corner: what the badge's transparent top-left pixel must become; None for the opaque scene.
        cases = [
            ('PNG with transparency to WebP', 'badge.png', 'webp', 82, None, (300, 200), 'badge-tessmora.webp',
             'transparent'),
            ('JPEG to WebP within a long edge of 160', 'scene.jpg', 'webp', 82, 160, (160, 120),
             'scene-tessmora.webp', None),
            ('PNG with transparency to WebP at quality 1', 'badge.png', 'webp', 1, 250, (250, 167),
             'badge-tessmora.webp', 'transparent'),
            ('PNG with transparency to JPEG', 'badge.png', 'jpeg', 82, None, (300, 200), 'badge-tessmora.jpg',
             'white'),
            ('PNG with transparency to PNG within a long edge of 150', 'badge.png', 'png', 100, 150, (150, 100),
             'badge-tessmora.png', 'transparent'),
            ('JPEG to PNG', 'scene.jpg', 'png', 82, None, (640, 480), 'scene-tessmora.png', None),
        ]
        for name, source, format_name, quality, max_edge, size, output_name, corner in cases:
            with self.subTest(name):
                outcome = self.convert(source, format_name, quality, max_edge)
                media_type = MEDIA_TYPES[format_name]
                observed = outcome['observed']
                self.assertEqual((outcome['type'], outcome['name']), (media_type, output_name))
                self.assertEqual((outcome['width'], outcome['height']), size)
                self.assertEqual([entry['requested'] for entry in observed['canvas']], [media_type])
                produced = observed['canvas'][0]['produced']
                if format_name == 'webp':
                    # WebKitGTK's canvas cannot make WebP: it answers with PNG, and the worker encodes instead.
                    self.assertEqual(produced, 'image/png')
                    self.assertEqual(observed['workerErrors'], [])
                    self.assertEqual((observed['workersStarted'], observed['workersTerminated']), (1, 1))
                    self.assertEqual(observed['workerReplies'], [outcome['bytes']])
                else:
                    self.assertEqual(produced, media_type)
                    self.assertEqual(observed['workersStarted'], 0)
                decoded = decode(base64.b64decode(outcome['bytes']), media_type)
                self.assertEqual((decoded.width, decoded.height), size)
                self.assertEqual(decoded.depth, 4)
                if corner is not None:
                    # JPEG blends transparency with white; PNG and WebP keep it (whatever colour lies beneath).
                    top_left = decoded.pixel(0, 0)
                    if corner == 'white':
                        self.assertTrue(near(top_left, (255, 255, 255, 255), 2), top_left)
                    else:
                        self.assertEqual(top_left[3], 0, top_left)
                    centre = decoded.pixel(size[0] // 2, size[1] // 2)
                    self.assertTrue(near(centre, DISC + (255,), 40 if quality == 1 else 12), centre)


if __name__ == '__main__':
    unittest.main()
