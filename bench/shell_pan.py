"""Panning in the preview dialog inside the desktop shell (build/tessmora-webdriver under Xvfb): a 32 MP original and
its WebP result (default quality, no resize, so 32 MP too) at 400 %, dragged for about 3 s with real input through
GTK (xdotool presses the keys and drags). Measured by the frame intervals the page sees, beside the same recording
with the dialog open and zoomed at rest, over as long. The page runs the frame recorder of
testkit/in-page/frame-recorder.ts, the same as bench/preview-pan.ts runs in Chromium. Prints figures, never asserts a
time. Run by `make bench`."""

import math
import subprocess
import time
from collections.abc import Callable

from testkit.desktop.harness import ROOT, AppEnvironment, VirtualDisplay, WebDriverService, wait_until
from testkit.desktop.photo_list import LARGE_PHOTOS, listed_photos
from testkit.desktop.studio_page import open_studio, press, wait_for_notice
from testkit.desktop.webdriver import Session

PAN_SECONDS = 3.0
# One pointer move a frame at 60 Hz, as a mouse reports at least.
MOVES = 180
FIGURE_BOXES = 'dialog .preview-image'
FIGURE_IMAGES = 'dialog .preview-image img'
# A 32 MP WebP encode takes tens of seconds on two busy cores.
CONVERT_TIMEOUT = 300
# Decoding and drawing that follow a zoom or a pan are left to finish before the next recording.
SETTLE_SECONDS = 2.0

LEVEL = "return document.querySelector('.zoom-level')?.textContent ?? '';"
BOX = """
const bounds = document.querySelector(arguments[0]).getBoundingClientRect();
return [bounds.left, bounds.top, bounds.width, bounds.height];
"""


def recorder_call() -> str:
    """A script body that runs the frame recorder with its first argument, as the TypeScript module emits it."""
    source = subprocess.run(['node', 'scripts/run-ts.mjs', 'bench/frame-recorder-source.ts'], cwd=ROOT,
                            capture_output=True, text=True, check=True, timeout=120).stdout
    return f'return await ({source})(args[0]);'


def record(session: Session, recorder: str, during: Callable[[], None]) -> dict:
    session.execute_async(recorder, {'command': 'start', 'selector': FIGURE_IMAGES})
    during()
    return session.execute_async(recorder, {'command': 'stop'})


def drag_across(box: list[float]) -> tuple[tuple[float, float], tuple[float, float]]:
    """Where to start and how far to drag across a box: from right of and below its centre to as far left of and
    above it."""
    left, top, width, height = box
    by = (-width * 0.7, -height * 0.5)
    return (left + (width - by[0]) / 2, top + (height - by[1]) / 2), by


def drag(environment: AppEnvironment, start: tuple[float, float], by: tuple[float, float]):
    """The button pressed, the pointer moved in even steps over PAN_SECONDS, and the button released, in one xdotool
    run so that starting processes does not pace the moves."""
    x, y = start
    steps = ['mousemove', '--sync', str(round(x)), str(round(y)), 'mousedown', '1']
    for move in range(1, MOVES + 1):
        steps += ['sleep', f'{PAN_SECONDS / MOVES:.4f}',
                  'mousemove', str(round(x + by[0] * move / MOVES)), str(round(y + by[1] * move / MOVES))]
    environment.xdotool(*steps, 'mouseup', '1')


def frames_line(label: str, frames: dict) -> str:
    long = ('long animation frames not reported' if frames['longFrames'] is None
            else f"{frames['longFrames']} long animation frames")
    moved = ' / '.join(f'{distance:.0f}' for distance in frames['moved'])
    return (f"  {label + ':':<5} frame interval median {frames['medianMs']:.1f} ms, p95 {frames['p95Ms']:.1f} ms, "
            f"max {frames['maxMs']:.1f} ms; {frames['slowShare'] * 100:.1f}% of {frames['frames']} frames over 25 ms; "
            f'{long}; the view moved {moved} px (original / result)')


def measure(environment: AppEnvironment, session: Session, photo: str) -> tuple[float, dict, dict]:
    """Opens the studio on the photo's result zoomed to 400 %, then pans and rests; returns how far the pointer
    went and the two recordings."""
    recorder = recorder_call()
    open_studio(session, 'en')
    window = environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]
    # Keys go to the window with the input focus; no window manager gives it.
    environment.xdotool('windowfocus', '--sync', window)
    session.send_keys(session.find('.drop-zone input[type=file]'), photo)
    wait_for_notice(session, '1 image added.')
    press(session, '.primary')
    wait_for_notice(session, 'Converted 1 of 1 image.', CONVERT_TIMEOUT)
    press(session, 'button[aria-label="Expand preview"]')
    wait_until(lambda: session.execute(LEVEL), 'the dialog to lay out its original')
    environment.xdotool('key', '--clearmodifiers', '1')
    wait_until(lambda: session.execute(LEVEL) == '100%', 'the level 100%')
    environment.xdotool('key', '--clearmodifiers', 'plus', 'plus')
    wait_until(lambda: session.execute(LEVEL) == '400%', 'the level 400%')
    time.sleep(SETTLE_SECONDS)

    start, by = drag_across(session.execute(BOX, FIGURE_BOXES))
    dragged = math.hypot(*by)
    panned = record(session, recorder, lambda: drag(environment, start, by))
    # A pan that stalled would look as smooth as rest.
    if len(panned['moved']) != 2 or min(panned['moved']) < dragged / 2:
        raise RuntimeError(f"the view did not follow a drag of {dragged:.0f} px: it moved {panned['moved']} px")
    time.sleep(SETTLE_SECONDS)
    rest = record(session, recorder, lambda: time.sleep(panned['durationMs'] / 1000))
    return dragged, panned, rest


def main():
    name, width, height = listed_photos(LARGE_PHOTOS)[0]
    with VirtualDisplay() as display:
        environment = AppEnvironment(display)
        try:
            with WebDriverService(environment) as service:
                session = service.launch_app()
                try:
                    dragged, pan, rest = measure(environment, session, str(LARGE_PHOTOS / 'root' / name))
                finally:
                    session.delete()
        finally:
            environment.remove()
    print(f'desktop shell (WebKitGTK): panning {name} ({width} × {height}, {width * height / 1e6:.1f} MP) and its '
          f"WebP q82 at 400 % in the preview dialog, a drag of {dragged:.0f} px in {pan['durationMs'] / 1000:.1f} s:")
    print(frames_line('pan', pan))
    print(frames_line('rest', rest))
    print(f"  pan / rest: median {pan['medianMs'] / rest['medianMs']:.2f}×, p95 {pan['p95Ms'] / rest['p95Ms']:.2f}×")


if __name__ == '__main__':
    main()
