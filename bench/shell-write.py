"""A 160 MiB writeFile through the IPC bridge of the shell under Xvfb (page-side module, ipc: request, permission
check, write), beside a native write of the same bytes to the same folder measured in the same run. Run by
`make bench` after the shell is built."""

import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'e2e' / 'desktop'))

from harness import AppEnvironment, VirtualDisplay, WebDriverService  # noqa: E402
from services_page import PATTERN_JS, ShellPage, pattern_bytes  # noqa: E402

RUNS = 5
SIZE = 160 * 1024 * 1024

# Keeps the bytes in the page, so each run times only the write.
PREPARE = f'const args = arguments; window.benchBytes = {PATTERN_JS}; return window.benchBytes.length;'

# Resolves with the milliseconds one writeFile of the prepared bytes took, as the page measures them.
TIMED_WRITE = """
const { writeFile } = await window.studioServices();
const started = performance.now();
await writeFile(args[0], window.benchBytes);
return performance.now() - started;
"""


def native_write(path: Path, data: bytes) -> float:
    started = time.perf_counter()
    with open(path, 'wb') as file:
        file.write(data)
    return (time.perf_counter() - started) * 1000


def main():
    folder = Path(tempfile.mkdtemp(prefix='tessmora-bench-'))
    target = folder / 'bridge.bin'
    try:
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, GSETTINGS_BACKEND='memory')
            try:
                with WebDriverService(environment) as service:
                    shell = ShellPage(service, environment)
                    try:
                        shell.save(str(target))
                        assert shell.session.execute(PREPARE, SIZE) == SIZE
                        data = pattern_bytes(SIZE)
                        bridge, native = [], []
                        for _ in range(RUNS):
                            bridge.append(shell.session.execute_async(TIMED_WRITE, str(target)))
                            native.append(native_write(folder / 'native.bin', data))
                        assert target.read_bytes() == data
                    finally:
                        shell.close()
            finally:
                environment.remove()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    bridge_ms = statistics.median(bridge)
    native_ms = statistics.median(native)
    print(f'writeFile of 160 MiB through the bridge (median of {RUNS}): {bridge_ms:.0f} ms; '
          f'native write of the same bytes: {native_ms:.0f} ms; ratio {bridge_ms / native_ms:.1f}x')


if __name__ == '__main__':
    main()
