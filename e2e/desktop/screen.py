"""What the X server shows of a window, read with ImageMagick's import: pictures, and the colours of regions."""

import re
import subprocess
from pathlib import Path

from testkit.desktop.harness import AppEnvironment


def picture(environment: AppEnvironment, window: str, path: Path):
    """Writes the window as it is on the screen to `path` (PNG)."""
    subprocess.run(['import', '-window', window, str(path)], env=environment.variables, check=True, timeout=60)


def _measure(environment: AppEnvironment, window: str, x: int, y: int, width: int, height: int,
             operations: list[str], output: str) -> str:
    """Runs ImageMagick's `operations` on a region of the window as it is on the screen; '' when the window
    cannot be read (gone meanwhile)."""
    shot = subprocess.run(['import', '-window', window, 'png:-'], env=environment.variables, capture_output=True,
                          timeout=60).stdout
    if not shot:
        return ''
    return subprocess.run(['/usr/bin/convert', 'png:-', '-crop', f'{width}x{height}+{x}+{y}', '+repage',
                           *operations, output], input=shot, capture_output=True, check=True,
                          timeout=60).stdout.decode()


def region_colour(environment: AppEnvironment, window: str, x: int, y: int, width: int = 1,
                  height: int = 1) -> tuple[int, int, int]:
    """The mean colour of a region of the window, 8 bits per channel; black when the window cannot be read."""
    shown = _measure(environment, window, x, y, width, height, ['-resize', '1x1!', '-depth', '8'], 'txt:-')
    found = re.search(r'\((\d+),(\d+),(\d+)', shown.splitlines()[-1]) if shown.strip() else None
    return tuple(int(value) for value in found.groups()) if found else (0, 0, 0)


def row_colours(environment: AppEnvironment, window: str, x: int, y: int, width: int) -> list[tuple[int, int, int]]:
    """The colours of a run of pixels of one row of the window, left to right; none when it cannot be read."""
    shown = _measure(environment, window, x, y, width, 1, ['-depth', '8'], 'txt:-')
    return [tuple(int(value) for value in found.groups())
            for found in re.finditer(r'^\d+,\d+: \((\d+),(\d+),(\d+)', shown, re.MULTILINE)]


def light_share(environment: AppEnvironment, window: str, x: int, y: int, width: int, height: int) -> float:
    """The share of the region's pixels brighter than 60 % grey; 0 when the window cannot be read."""
    shown = _measure(environment, window, x, y, width, height,
                     ['-colorspace', 'Gray', '-threshold', '60%', '-format', '%[fx:mean]'], 'info:')
    return float(shown or 0)


def colour_count(environment: AppEnvironment, window: str, x: int, y: int, width: int, height: int) -> int:
    """How many different colours the region shows; 0 when it cannot be read."""
    shown = _measure(environment, window, x, y, width, height, ['-format', '%k'], 'info:')
    return int(shown) if shown.strip().isdigit() else 0


def luminance(colour: tuple[int, int, int]) -> float:
    """Relative brightness from 0 (black) to 1 (white), as the eye weighs the channels."""
    red, green, blue = colour
    return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255
