"""The photo folders that the stress and the benchmarks share, as testkit/photo-list.ts reads them for Node: each
lists its photos in photos.txt as "path width height" lines, the paths below its root/."""

from pathlib import Path

from testkit.desktop.harness import ROOT

# Real photos of 8 MP and more from Debian's wallpaper packages (scripts/fetch-stress-photos.sh).
STRESS_PHOTOS = ROOT / 'build' / 'stress-photos'
# The same photos enlarged to just under the studio's 32 MP limit (bench/make-large-photos.sh).
LARGE_PHOTOS = ROOT / 'build' / 'bench-large-photos'


def listed_photos(folder: Path) -> list[tuple[str, int, int]]:
    """The folder's photos as listed: path below root/, width and height."""
    lines = (folder / 'photos.txt').read_text().splitlines()
    return [(path, int(width), int(height)) for path, width, height in (line.rsplit(' ', 2) for line in lines)]
