"""Launch of the shell as a user meets it: from exec to the studio's first complete paint, read off the screen under
Xvfb (bench/paint-watch.cpp: the moment the window first shows the pixels of its finished page), with no WebDriver.
Warm (a home the program has run in before) and first launch (a fresh home each time), each beside the platform's
floor measured in the same run: a bare WebKitGTK window showing a one-line page from a custom scheme, plain and with
its web content in WebKit's sandbox as the shell's is. Run by `make bench`, which builds the shell and the two programs
of build/bench first."""

import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from testkit.desktop.harness import AS_APP_USER, ROOT, AppEnvironment, VirtualDisplay

RUNS = 7
BENCH = ROOT / 'build' / 'bench'
SHELL = [str(ROOT / 'build' / 'tessmora')]
FLOOR = [str(BENCH / 'minimal-webview')]
SANDBOXED_FLOOR = [*FLOOR, '--sandbox']
PAINT_WATCH = BENCH / 'paint-watch'
TITLE = 'Tessmora'


def finished_page(environment: AppEnvironment, program: list[str], file: Path):
    """Runs `program` once and keeps the pixels of its finished page; it also warms the file cache and the home."""
    watcher = subprocess.Popen([str(PAINT_WATCH), 'capture', TITLE, str(file)], env=environment.variables)
    app = subprocess.Popen(program, env=environment.variables, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           **AS_APP_USER)
    try:
        watcher.wait(timeout=120)
    finally:
        app.terminate()
        app.wait()


def launch(environment: AppEnvironment, program: list[str], finished: Path) -> float:
    """Seconds from exec to the window first showing its finished page."""
    watcher = subprocess.Popen([str(PAINT_WATCH), 'wait', TITLE, str(finished)], env=environment.variables,
                               stdout=subprocess.PIPE, text=True)
    started = time.monotonic()
    app = subprocess.Popen(program, env=environment.variables, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           **AS_APP_USER)
    try:
        painted = float(watcher.communicate(timeout=120)[0])
    finally:
        app.terminate()
        app.wait()
    return painted - started


def measure(display: VirtualDisplay, finished: dict, fresh_home: bool) -> dict[str, list[float]]:
    """Paired runs of the three programs, in a home each run makes anew or in one home for all."""
    times = {name: [] for name in finished}
    shared = None if fresh_home else AppEnvironment(display)
    try:
        for _ in range(RUNS):
            for name, (program, file) in finished.items():
                environment = shared or AppEnvironment(display)
                try:
                    times[name].append(launch(environment, program, file))
                finally:
                    if not shared:
                        environment.remove()
    finally:
        if shared:
            shared.remove()
    return times


def report(title: str, times: dict[str, list[float]]):
    shell = times['shell']
    for floor in ('floor', 'sandboxed floor'):
        ratio = statistics.median(s / f for s, f in zip(shell, times[floor]))
        print(f'{title}: shell {statistics.median(shell) * 1000:.0f} ms, {floor} '
              f'{statistics.median(times[floor]) * 1000:.0f} ms: {ratio:.2f}x (median of {RUNS} paired runs)')


def main():
    with VirtualDisplay() as display, tempfile.TemporaryDirectory(prefix='tessmora-launch-') as folder:
        programs = {'shell': SHELL, 'floor': FLOOR, 'sandboxed floor': SANDBOXED_FLOOR}
        finished = {}
        environment = AppEnvironment(display)
        try:
            for name, program in programs.items():
                file = Path(folder) / f'{name}.pixels'
                finished_page(environment, program, file)
                finished[name] = (program, file)
        finally:
            environment.remove()
        warm = measure(display, finished, fresh_home=False)
        first = measure(display, finished, fresh_home=True)
    print('launch -> first complete paint, read off the screen (goals: warm <= 1.3x, first <= 1.5x the floor)')
    report('warm', warm)
    report('first launch in a fresh home', first)


if __name__ == '__main__':
    main()
