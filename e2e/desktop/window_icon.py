"""The icon a window shows, read from the X server, and the icon's vector source rendered the way the build
renders it (rsvg-convert), both as raw RGBA pixels."""

import struct
import subprocess
import zlib

from testkit.desktop.harness import ROOT, AppEnvironment

ICON_SOURCE = ROOT / 'web' / 'icons' / 'tessmora.svg'
PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def png_header(data: bytes) -> tuple[int, int, int, int, int]:
    """Width, height, bit depth, colour type and interlace method of a PNG file."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b'IHDR':
        raise ValueError('not a PNG file')
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', data[16:29])
    return width, height, depth, colour, interlace


def paeth(left: int, up: int, up_left: int) -> int:
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    if distances[0] <= distances[1] and distances[0] <= distances[2]:
        return left
    return up if distances[1] <= distances[2] else up_left


def png_rgba(data: bytes) -> tuple[int, int, bytes]:
    """Decodes a non-interlaced PNG of 8-bit RGBA pixels, the only kind the build writes; returns its size and
    pixels, rows top to bottom."""
    width, height, depth, colour, interlace = png_header(data)
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError('not a non-interlaced 8-bit RGBA PNG')
    compressed, position = b'', 8
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        if kind == b'IDAT':
            compressed += data[position + 8:position + 8 + length]
        position += 12 + length
    scanlines, stride = zlib.decompress(compressed), width * 4
    pixels, previous = bytearray(), bytearray(stride)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = scanlines[start], bytearray(scanlines[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up_left = previous[x - 4] if x >= 4 else 0
            predicted = (0, left, previous[x], (left + previous[x]) // 2, paeth(left, previous[x], up_left))[kind]
            line[x] = (line[x] + predicted) & 0xFF
        pixels += line
        previous = line
    return width, height, bytes(pixels)


def rendered_icon(size: int) -> bytes:
    """The vector source rendered at `size` pixels square, as RGBA."""
    png = subprocess.run(['rsvg-convert', '--width', str(size), '--height', str(size), str(ICON_SOURCE)],
                         capture_output=True, check=True, timeout=60).stdout
    return png_rgba(png)[2]


def window_icons(environment: AppEnvironment, window: str) -> list[tuple[int, int, bytes]]:
    """Every icon of the window's _NET_WM_ICON (each width, height, then ARGB cardinals), in its order, as width,
    height and RGBA pixels."""
    # xprop reads no more than -len bytes of a property; the whole icon set is about 350 KiB.
    output = subprocess.run(['xprop', '-len', '4194304', '-id', window, '-notype', '-f', '_NET_WM_ICON', '32c',
                             ' = $0+\n', '_NET_WM_ICON'], env=environment.variables, capture_output=True, text=True,
                            check=True, timeout=60).stdout
    values = [int(value) for value in output.split('=', 1)[1].split(',')]
    icons, position = [], 0
    while position + 2 <= len(values):
        width, height = values[position], values[position + 1]
        argb = values[position + 2:position + 2 + width * height]
        icons.append((width, height, bytes(part for value in argb for part in (
            (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF))))
        position += 2 + width * height
    return icons


def window_icon(environment: AppEnvironment, window: str) -> tuple[int, int, bytes]:
    """The window's default icon, the 32-pixel one, as width, height and RGBA pixels."""
    return next(icon for icon in window_icons(environment, window) if icon[:2] == (32, 32))
