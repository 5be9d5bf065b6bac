"""Resident memory and CPU time of a group of processes, read from /proc while a benchmark runs.

As a module: `ProcessGroupSampler(select)` samples the processes that `select()` returns every 200 ms on a thread of
its own. As a program (for the Node benchmarks): `python3 -m bench.process_memory MATCH [TYPE]` samples the processes whose
command line contains MATCH and all their descendants (only those whose command line contains TYPE, when given),
`python3 -m bench.process_memory --pid PID` that one process, and answers each line on standard input with one JSON line
{"peak", "now", "cpu"}: the peak and current summed resident bytes since the previous line, and the CPU seconds used
so far. The peak of a single process is the kernel's own high-water mark, which no spike between samples escapes."""

import json
import os
import sys
import threading
from pathlib import Path

from testkit.desktop.processes import command_line, descendants

PAGE = os.sysconf('SC_PAGE_SIZE')
TICKS = os.sysconf('SC_CLK_TCK')


def matching(text: str) -> list[int]:
    """The processes whose command line contains `text`, this one (which has it in its own) left out."""
    return [int(entry.name) for entry in Path('/proc').iterdir()
            if entry.name.isdigit() and int(entry.name) != os.getpid() and text in command_line(int(entry.name))]


def take_high_water_mark(pid: int) -> int:
    """The process's peak resident bytes since the last call (or its start), reset for the next call; 0 for one
    that has ended."""
    try:
        status = (Path('/proc') / str(pid) / 'status').read_text()
        (Path('/proc') / str(pid) / 'clear_refs').write_text('5')  # 5: reset the peak resident size
    except OSError:
        return 0
    kilobytes = next(line.split()[1] for line in status.splitlines() if line.startswith('VmHWM:'))
    return int(kilobytes) * 1024


def resident_and_cpu(pid: int) -> tuple[int, float]:
    """Resident bytes and CPU seconds (user + system) of one process; nothing for one that has ended."""
    try:
        fields = (Path('/proc') / str(pid) / 'stat').read_text().rsplit(')', 1)[1].split()
    except OSError:
        return 0, 0.0
    # After the name: state is field 3, utime 14, stime 15 and rss 24 of stat(5), counted from 1 with pid and name.
    return int(fields[21]) * PAGE, (int(fields[11]) + int(fields[12])) / TICKS


class ProcessGroupSampler:
    """Samples the summed resident memory of the processes `select()` returns; CPU time is counted for every
    process seen, so one that ends during the run keeps what it used."""

    def __init__(self, select, interval: float = 0.2):
        self.select = select
        self.interval = interval
        self.lock = threading.Lock()
        self.peak = 0
        self.now = 0
        self.cpu_by_pid: dict[int, float] = {}
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def __enter__(self):
        self.sample()
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()

    def run(self):
        while not self.stopping.wait(self.interval):
            self.sample()

    def sample(self):
        total = 0
        for pid in self.select():
            resident, cpu = resident_and_cpu(pid)
            total += resident
            with self.lock:
                self.cpu_by_pid[pid] = max(cpu, self.cpu_by_pid.get(pid, 0.0))
        with self.lock:
            self.now = total
            self.peak = max(self.peak, total)

    def take(self) -> dict:
        """The peak and current resident bytes since the last call, and the CPU seconds used so far."""
        self.sample()
        selected = self.select()
        if len(selected) == 1:
            mark = take_high_water_mark(selected[0])
            with self.lock:
                self.peak = max(self.peak, mark)
        with self.lock:
            reading = {'peak': self.peak, 'now': self.now, 'cpu': sum(self.cpu_by_pid.values())}
            self.peak = self.now
        return reading


def main():
    match = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else None

    def select():
        if match == '--pid':
            return [int(kind)]
        roots = matching(match)
        # A process can match and descend from another that matches (Chromium names its profile folder on every
        # process's command line): each is counted once.
        found = dict.fromkeys(roots + descendants(roots))
        return [pid for pid in found if kind is None or kind in command_line(pid)]

    with ProcessGroupSampler(select) as sampler:
        for _ in sys.stdin:
            print(json.dumps(sampler.take()), flush=True)


if __name__ == '__main__':
    main()
