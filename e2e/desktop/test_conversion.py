"""Conversion inside the desktop shell: build/tessmora-test-pages (the shell around a test front end that runs the
real convertImage) under Xvfb through WebKitWebDriver, with source files made by ImageMagick at test time and the
results read back by Debian's WebP tools and ImageMagick."""

import base64
import math
import statistics
import subprocess
import tempfile
import unittest
from pathlib import Path

from shell_test_cases import DesktopTestCase
from studio_fixtures import MEADOW
from test_shell import POLICY, script_hash
from testkit.desktop.harness import TEST_PAGES, TEST_PAGES_APP

IMAGEMAGICK = '/usr/bin/convert'  # the real ImageMagick; some machines put a stand-in first on PATH
MEDIA_TYPES = {'jpeg': 'image/jpeg', 'png': 'image/png', 'webp': 'image/webp'}
DISC = (30, 144, 255)


def run(*command: str, stdin: bytes | None = None) -> bytes:
    return subprocess.run(command, input=stdin, check=True, capture_output=True, timeout=120).stdout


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


def checkerboard(width: int, height: int, square: int) -> bytes:
    """Black and white squares: detail that a reduction must average to grey."""
    tile = f'{2 * square}x{2 * square}'
    return imagemagick('-size', tile, 'xc:white', '-fill', 'black', '-draw', f'rectangle 0,0 {square - 1},{square - 1}',
                       '-draw', f'rectangle {square},{square} {2 * square - 1},{2 * square - 1}', '-write', 'mpr:tile',
                       '+delete', '-size', f'{width}x{height}', 'tile:mpr:tile', output='PNG24')


def zone_plate(size: int) -> bytes:
    """Rings whose frequency grows from the centre up to the grid's own: every frequency a reduction must keep or
    remove, none it may fold back."""
    k = math.pi / size
    levels = bytes(round(127.5 + 127.5 * math.cos(k * ((x - size / 2) ** 2 + (y - size / 2) ** 2)))
                   for y in range(size) for x in range(size))
    return run(IMAGEMAGICK, '-size', f'{size}x{size}', '-depth', '8', 'GRAY:-', 'PNG24:-', stdin=levels)


def rgb_samples(data: bytes, *args: str) -> bytes:
    """A file's pixels as ImageMagick reads them, 8-bit RGB, after `args`."""
    return run(IMAGEMAGICK, '-', *args, '-depth', '8', 'RGB:-', stdin=data)


def psnr(a: bytes, b: bytes) -> float:
    squares = sum((x - y) ** 2 for x, y in zip(a, b, strict=True))
    return math.inf if squares == 0 else 10 * math.log10(255 ** 2 * len(a) / squares)


def optipng_size(png: bytes) -> int:
    """The size of the same PNG losslessly optimised by optipng at level 2."""
    with tempfile.TemporaryDirectory(prefix='tessmora-optipng-') as folder:
        path = Path(folder) / 'in.png'
        path.write_bytes(png)
        run('optipng', '-quiet', '-o2', '-out', str(path) + '.out.png', str(path))
        return Path(str(path) + '.out.png').stat().st_size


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
            'checkers.png': ('image/png', 4000, 3000, checkerboard(4000, 3000, 3)),
            'plate.png': ('image/png', 1000, 1000, zone_plate(1000)),
            'meadow.jpg': ('image/jpeg', 1280, 1024, MEADOW.read_bytes()),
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
                pixel_workers = observed['pixelWorkers']
                self.assertEqual(pixel_workers['started'], pixel_workers['terminated'])

    # WebKitGTK's canvas scales in one bilinear step whatever the smoothing quality asks, which folds detail finer
    # than the new grid into moiré (a standard deviation of 85 levels for these squares); a reduction is filtered
    # first.
    def test_a_reduction_averages_what_the_smaller_grid_cannot_hold(self):
        result = base64.b64decode(self.convert('checkers.png', 'png', 82, 500)['bytes'])
        levels = rgb_samples(result, '-colorspace', 'gray')[::3]
        mean = statistics.fmean(levels)
        deviation = statistics.pstdev(levels)
        self.assertLess(deviation, 10)
        self.assertLess(abs(mean - 127.5), 2)

        result = base64.b64decode(self.convert('plate.png', 'png', 82, 200)['bytes'])
        reference = rgb_samples(self.sources['plate.png'][3], '-filter', 'Lanczos', '-resize', '200x200!')
        self.assertGreater(psnr(rgb_samples(result), reference), 40)

    def test_a_png_result_has_exactly_the_canvas_pixels_in_as_few_bytes_as_they_allow(self):
        outcome = self.convert('meadow.jpg', 'png', 82, None)
        result = base64.b64decode(outcome['bytes'])
        [canvas] = outcome['observed']['canvas']
        canvas_png = base64.b64decode(canvas['bytes'])
        self.assertEqual(rgb_samples(result), rgb_samples(canvas_png))
        self.assertLess(len(result), len(canvas_png))
        self.assertLessEqual(len(result) / optipng_size(canvas_png), 1.05)


if __name__ == '__main__':
    unittest.main()
