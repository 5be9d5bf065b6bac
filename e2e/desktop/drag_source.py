"""Files dragged from another application onto the shell's page: build/tessmora-drag-source offers real files as a
text/uri-list, the way a file manager does, and xdotool moves the pointer like a hand under Xvfb."""

import queue
import subprocess
import threading

from testkit.desktop.harness import BINARIES, AppEnvironment, wait_until

DRAG_SOURCE = BINARIES / 'tessmora-drag-source'
SOURCE_PLACE = (1300, 900)  # beside the main window, which the X server puts at 0,0 (no window manager)


class DragSource:
    """build/tessmora-drag-source beside the main window, offering `files`, or with `offer_as` the one text in
    `files` as that kind of data (a link or text, as a browser offers it); `lines` holds what it reported."""

    def __init__(self, environment: AppEnvironment, files, offer_as: str | None = None):
        self.environment = environment
        self.files = [str(path) for path in files]
        if offer_as:
            self.files = ['--as', offer_as, *self.files]
        self.lines = []
        self.pending = queue.Queue()

    def __enter__(self):
        self.process = subprocess.Popen([str(DRAG_SOURCE), *map(str, SOURCE_PLACE), *self.files],
                                        env=self.environment.variables, stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=lambda: [self.pending.put(line.strip()) for line in self.process.stdout],
                                       daemon=True)
        self.reader.start()
        self.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^tessmora-drag-source$')
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        self.reader.join()
        self.process.stdout.close()

    def reported(self, line: str) -> bool:
        while not self.pending.empty():
            self.lines.append(self.pending.get())
        return line in self.lines


class DragHand:
    """Drags from a DragSource onto the main window's page with xdotool. `page_saw` describes what the page saw,
    for the message of a drag that never arrives."""

    def __init__(self, environment: AppEnvironment, source: DragSource, page_saw=lambda: None):
        self.environment = environment
        self.source = source
        self.page_saw = page_saw

    def drag_to(self, x: int, y: int, arrived, what: str):
        """Presses on the drag source and moves the pointer in steps to (x, y) of the page, which the main window
        shows at the screen's origin; returns once `arrived` holds."""
        self.start_towards(x, y)
        self.move_until(x, y, arrived, what)

    def drag_over_without_answer(self, x: int, y: int):
        """As `drag_to` for a drag that the page never hears of and so gives no sign to wait for: the pointer
        twitches at (x, y) as often as `move_until` would before it gives up."""
        self.start_towards(x, y)
        for _ in range(20):
            self.environment.xdotool('mousemove', '--sync', str(x + 1), str(y), 'mousemove', '--sync', str(x), str(y))

    def start_towards(self, x: int, y: int):
        start_x, start_y = SOURCE_PLACE[0] + 60, SOURCE_PLACE[1] + 60
        self.environment.xdotool('mousemove', '--sync', str(start_x), str(start_y))
        self.environment.xdotool('mousedown', '1')
        # The drag starts once the pointer has moved past GTK's threshold; only later moves reach the page.
        self.environment.xdotool('mousemove', '--sync', str(start_x - 20), str(start_y - 20))
        wait_until(lambda: self.source.reported('drag-begin'), 'the drag to begin')
        steps = 12
        for step in range(1, steps):
            self.environment.xdotool('mousemove', str(start_x + (x - start_x) * step // steps),
                                     str(start_y + (y - start_y) * step // steps))

    def move_until(self, x: int, y: int, condition, what: str):
        """Moves the pointer to (x, y) and waits for `condition`. A GTK drag source sends no position while it
        waits for the answer to the previous one and drops the pointer moves meanwhile; a real hand keeps moving,
        so now and then the pointer twitches by one pixel and comes back, until the condition holds."""
        self.environment.xdotool('mousemove', str(x), str(y))
        polls = 0

        def reached():
            nonlocal polls
            polls += 1
            if condition():
                return True
            if polls % 10 == 0:
                self.environment.xdotool('mousemove', str(x + 1), str(y), 'mousemove', str(x), str(y))
            return False

        try:
            wait_until(reached, what)
        except TimeoutError:
            self.source.reported('')
            raise AssertionError(f'timed out waiting for {what}; the page saw {self.page_saw()}, '
                                 f'the source said {self.source.lines}')

    def release(self):
        self.environment.xdotool('mouseup', '1')
        wait_until(lambda: self.source.reported('drag-end'), 'the drag to end')
