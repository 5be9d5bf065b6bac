"""The process tree as /proc shows it: which processes run below which, and with what command line. Used by the
desktop tests and by the benchmarks' memory sampler."""

import os
from pathlib import Path


def parent_of(pid: int) -> int:
    """The id of the process's parent; OSError once the process has ended."""
    # The 4th field, after the command name, which may hold spaces in parentheses.
    return int((Path('/proc') / str(pid) / 'stat').read_text().rsplit(')', 1)[1].split()[1])


def children_of() -> dict[int, list[int]]:
    children: dict[int, list[int]] = {}
    for entry in Path('/proc').iterdir():
        if not entry.name.isdigit():
            continue
        try:
            parent = parent_of(int(entry.name))
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry.name))
    return children


def descendants(roots: list[int]) -> list[int]:
    """Every process below `roots` (the roots themselves not included)."""
    tree = children_of()
    found, pending = [], list(roots)
    while pending:
        for child in tree.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def command_line(pid: int) -> str:
    """The process's command line with its arguments joined by spaces; empty for a process that has ended."""
    try:
        return (Path('/proc') / str(pid) / 'cmdline').read_bytes().replace(b'\0', b' ').decode(errors='replace')
    except OSError:
        return ''


def web_processes(pid: int) -> list[int]:
    """WebKit's web processes below `pid`."""
    return [child for child in descendants([pid]) if command_line(child).split(' ')[0].endswith('/WebKitWebProcess')]


def listening_sockets(pids: list[int]) -> list[str]:
    """The TCP sockets on which any of `pids` listens, as "address:port" in hexadecimal as the kernel lists them.
    Each process is read in its own network namespace, so a sandboxed one is seen too."""
    found = []
    for pid in pids:
        try:
            owned = {os.readlink(link) for link in Path(f'/proc/{pid}/fd').iterdir()}
            tables = [(Path(f'/proc/{pid}/net') / name).read_text().splitlines()[1:] for name in ('tcp', 'tcp6')]
        except OSError:
            continue  # ended meanwhile
        for line in (line for table in tables for line in table):
            fields = line.split()
            if fields[3] == '0A' and f'socket:[{fields[9]}]' in owned:  # 0A: LISTEN
                found.append(fields[1])
    return found
