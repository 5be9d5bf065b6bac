"""Launch -> first paint of the studio page in the shell under Xvfb, beside the platform's floor measured in the same
run: launch -> first paint of a bare WebKitGTK window of ours showing a one-line page from a custom scheme. Both are
started by WebKitWebDriver and timed by the page's first contentful paint. Run by `make bench` after the shell is
built."""

import statistics
import subprocess
import time
from pathlib import Path

from testkit.desktop.harness import ROOT, AppEnvironment, VirtualDisplay, WebDriverService

RUNS = 7
REFERENCE_SOURCE = ROOT / 'bench' / 'minimal-webview.cpp'
REFERENCE = ROOT / 'build' / 'bench' / 'minimal-webview'
SHELL = ROOT / 'build' / 'tessmora-webdriver'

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
    flags = subprocess.run(['pkg-config', '--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], capture_output=True,
                           text=True, check=True).stdout.split()
    subprocess.run(['g++', '-std=c++23', '-O2', str(REFERENCE_SOURCE), '-o', str(REFERENCE), *flags], check=True)


def launch(service, binary: Path) -> float:
    """Seconds from asking WebKitWebDriver for a session with `binary` to its page's first contentful paint."""
    started = time.time()
    session = service.driver.new_session({
        'webkitgtk:browserOptions': {'binary': str(binary), 'args': ['--automation']},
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
                # Warm the file cache and the web views' data folders.
                launch(service, SHELL)
                launch(service, REFERENCE)
                shell, reference = [], []
                for _ in range(RUNS):
                    reference.append(launch(service, REFERENCE))
                    shell.append(launch(service, SHELL))
        finally:
            environment.remove()
    shell_ms = statistics.median(shell) * 1000
    reference_ms = statistics.median(reference) * 1000
    ratios = statistics.median(s / r for s, r in zip(shell, reference))
    print(f'shell launch -> studio painted (median of {RUNS} paired runs): {shell_ms:.0f} ms; bare WebKitGTK window '
          f'with a one-line page from a custom scheme: {reference_ms:.0f} ms; ratio {ratios:.2f}x (goal <= 1.3x)')


if __name__ == '__main__':
    main()
