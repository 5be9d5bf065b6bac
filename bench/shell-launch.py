"""Launch -> first paint of the studio page in the shell under Xvfb, beside the launch -> first paint of a minimal
GTK window measured in the same run. Run by `make bench` after the shell is built."""

import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'e2e' / 'desktop'))

from harness import AppEnvironment, VirtualDisplay, WebDriverService  # noqa: E402

RUNS = 7
REFERENCE_SOURCE = ROOT / 'bench' / 'minimal-window.cpp'
REFERENCE = ROOT / 'build' / 'bench' / 'minimal-window'

# Resolves with the page's first contentful paint as wall-clock milliseconds since the epoch.
FIRST_PAINT = """
const paint = await new Promise((resolve) => {
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');
    if (entry) { observer.disconnect(); resolve(entry); }
  }).observe({ type: 'paint', buffered: true });
});
return performance.timeOrigin + paint.startTime;
"""


def build_reference():
    if REFERENCE.exists() and REFERENCE.stat().st_mtime >= REFERENCE_SOURCE.stat().st_mtime:
        return
    REFERENCE.parent.mkdir(parents=True, exist_ok=True)
    flags = subprocess.run(['pkg-config', '--cflags', '--libs', 'gtk+-3.0'], capture_output=True, text=True,
                           check=True).stdout.split()
    subprocess.run(['g++', '-std=c++23', '-O2', str(REFERENCE_SOURCE), '-o', str(REFERENCE), *flags], check=True)


def reference_launch(environment) -> float:
    started = time.time()
    result = subprocess.run([str(REFERENCE)], env=environment.variables, capture_output=True, text=True,
                            check=True, timeout=60)
    return int(result.stdout.split()[0]) / 1e6 - started


def shell_launch(service) -> float:
    started = time.time()
    session = service.driver.new_session({
        'webkitgtk:browserOptions': {'binary': str(ROOT / 'build' / 'tessmora-webdriver'), 'args': ['--automation']},
    })
    try:
        return session.execute_async(FIRST_PAINT) / 1000 - started
    finally:
        session.delete()


def main():
    build_reference()
    with VirtualDisplay() as display:
        environment = AppEnvironment(display)
        try:
            with WebDriverService(environment) as service:
                shell_launch(service)  # warm the file cache and the web view's data folder
                shell, reference = [], []
                for _ in range(RUNS):
                    reference.append(reference_launch(environment))
                    shell.append(shell_launch(service))
        finally:
            environment.remove()
    shell_ms = statistics.median(shell) * 1000
    reference_ms = statistics.median(reference) * 1000
    print(f'shell launch -> first paint (median of {RUNS}): {shell_ms:.0f} ms; '
          f'minimal GTK window launch -> first paint: {reference_ms:.0f} ms; ratio {shell_ms / reference_ms:.1f}x')


if __name__ == '__main__':
    main()
