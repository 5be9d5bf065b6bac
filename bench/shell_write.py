"""writeFile through the IPC bridge of the shell under Xvfb (page-side module, ipc: request, permission check, safe
replace of the file), for 16 MiB and for a whole 160 MiB archive, beside two native writes of the same bytes to the
same folder measured in the same run: a plain write into the page cache, and the same safe replace that the shell
does (a new temporary file, fsync, rename over the earlier file). WebKit's own share is measured too: the same body
posted without the launch key, which the shell refuses from its headers alone, so the time is WebKit carrying the
body from the web process to the shell and back with the refusal. What is left of a write without WebKit's share is
the shell's own: taking in the body and replacing the file. Run by `make bench` after the shell is built."""

import os
import shutil
import statistics
import time
from pathlib import Path

from testkit.desktop.harness import IN_MEMORY_SETTINGS, AppEnvironment, VirtualDisplay, WebDriverService, app_folder
from testkit.desktop.services_page import PATTERN_JS, ShellPage, pattern_bytes

RUNS = 7
# The shell's own share of a 160 MiB write, at most this many times a native safe replace of the same bytes.
SHARE_GOAL = 1.5
MIB = 1024 * 1024
KINDS = ('bridge', 'webkit', 'share', 'plain', 'safe')
SIZES = [16 * MIB, 160 * MIB]

# Keeps the bytes in the page, so each run times only the write.
PREPARE = f'const args = arguments; window.benchBytes = {PATTERN_JS}; return window.benchBytes.length;'

# Resolves with the milliseconds one writeFile of the prepared bytes took, as the page measures them.
TIMED_WRITE = """
const { writeFile } = await window.studioServices();
const started = performance.now();
await writeFile(args[0], window.benchBytes);
return performance.now() - started;
"""

# Posts the prepared bytes without the key; resolves with the milliseconds until the refusal and its status.
KEYLESS_POST = """
const started = performance.now();
const reply = await fetch('ipc://localhost/fs/write-file', {
  method: 'POST', body: window.benchBytes, headers: { 'tessmora-body-length': String(window.benchBytes.length) } });
const text = await reply.text();
return [performance.now() - started, reply.status, text];
"""


def keyless_post(shell: ShellPage) -> float:
    milliseconds, status, text = shell.session.execute_async(KEYLESS_POST)
    assert status == 400 and 'key' in text, (status, text)
    return milliseconds


def milliseconds_of(action) -> float:
    started = time.perf_counter()
    action()
    return (time.perf_counter() - started) * 1000


def plain_write(path: Path, data: bytes):
    with open(path, 'wb') as file:
        file.write(data)


def safe_replace(path: Path, data: bytes):
    """What the shell's write does to a file that exists: every byte into a new file beside it, on the disk before
    it is renamed over the old one, then the folder's entry on the disk too."""
    temporary = path.with_name(path.name + '.part')
    file = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(file, view):]
        os.fsync(file)
    finally:
        os.close(file)
    os.rename(temporary, path)
    folder = os.open(path.parent, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


def write_round(shell: ShellPage, folder: Path, data: bytes, times: dict[str, list[float]]):
    """One round: the bridge's write, WebKit's keyless post, and the two native writes of the same bytes."""
    # Each write starts with nothing of the others' waiting for the disk: the plain write leaves its whole file to
    # the kernel's writeback, which would otherwise run beside the next fsync and slow it by hundreds of ms.
    os.sync()
    times['bridge'].append(shell.session.execute_async(TIMED_WRITE, str(folder / 'bridge.bin')))
    os.sync()
    times['webkit'].append(keyless_post(shell))
    # Paired within the round: WebKit's transport drifts from round to round by more than the shell's part.
    times['share'].append(times['bridge'][-1] - times['webkit'][-1])
    times['plain'].append(milliseconds_of(lambda: plain_write(folder / 'plain.bin', data)))
    os.sync()
    times['safe'].append(milliseconds_of(lambda: safe_replace(folder / 'replaced.bin', data)))


def measure(shell: ShellPage, folder: Path, size: int) -> dict[str, list[float]]:
    assert shell.session.execute(PREPARE, size) == size
    data = pattern_bytes(size)
    # Two first rounds, not counted: each writer's first two files of this size (the second is written while the
    # first still stands) take blocks the disk has never held, which a virtual disk provides far more slowly
    # (hundreds of ms) than blocks it has held before. Both writers start alike, and the counted rounds all replace
    # a file of this size, as a user's repeated saves do.
    for _ in range(2):
        write_round(shell, folder, data, {kind: [] for kind in KINDS})
    times = {kind: [] for kind in KINDS}
    for _ in range(RUNS):
        write_round(shell, folder, data, times)
    assert (folder / 'bridge.bin').read_bytes() == data
    return times


def main():
    folder = app_folder('tessmora-bench-')
    try:
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, **IN_MEMORY_SETTINGS)
            try:
                with WebDriverService(environment) as service:
                    shell = ShellPage(service, environment)
                    try:
                        shell.save(str(folder / 'bridge.bin'))
                        results = [(size, measure(shell, folder, size)) for size in SIZES]
                    finally:
                        shell.close()
            finally:
                environment.remove()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f'load average {load_average()}')
    for size, times in results:
        median = {kind: statistics.median(values) for kind, values in times.items()}
        print(f'writeFile of {size // MIB} MiB through the bridge (medians of {RUNS}): {median["bridge"]:.0f} ms; '
              f'native plain write {median["plain"]:.0f} ms (ratio {median["bridge"] / median["plain"]:.1f}x); '
              f'native safe replace with fsync {median["safe"]:.0f} ms (ratio {median["bridge"] / median["safe"]:.1f}x)')
        print(f'  WebKit alone carrying the same body to the shell and back (posted without the key, refused from its '
              f'headers before it is read): {median["webkit"]:.0f} ms, {median["webkit"] / median["plain"]:.1f}x '
              f'the native plain write')
        goal = f' (goal: at most {SHARE_GOAL}x)' if size == SIZES[-1] else ''
        print(f'  the shell\'s own share (the write minus WebKit\'s post of the same round): {median["share"]:.0f} ms, '
              f'{median["share"] / median["safe"]:.2f}x the native safe replace{goal}')
        print(f'  each round, the share against the safe replace of the same round: '
              f'{spread([share / safe for share, safe in zip(times["share"], times["safe"])])}; the share alone: '
              f'{spread(times["share"], " ms")}; WebKit\'s post: {spread(times["webkit"], " ms")}; the safe replace: '
              f'{spread(times["safe"], " ms")}')
        print(f'  fastest rounds: the share {min(times["share"]):.0f} ms, the safe replace {min(times["safe"]):.0f} ms, '
              f'{min(times["share"]) / min(times["safe"]):.2f}x{goal}')


def spread(values: list[float], unit: str = 'x') -> str:
    """Every round's value in order, and the lowest and highest."""
    digits = '.2f' if unit == 'x' else '.0f'
    shown = ', '.join(f'{value:{digits}}' for value in values)
    return f'{shown}{unit} (from {min(values):{digits}} to {max(values):{digits}}{unit})'


def load_average() -> str:
    return ' '.join(Path('/proc/loadavg').read_text().split()[:3])


if __name__ == '__main__':
    main()
