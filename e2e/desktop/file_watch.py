"""Watches files for being opened or read, with inotify."""

import ctypes
import os
from pathlib import Path


class OpenWatch:
    """Tells whether anyone opened or read a file (`events`: IN_OPEN, IN_ACCESS or both) since the watch began or
    was last asked (inotify)."""

    IN_ACCESS, IN_OPEN, IN_NONBLOCK = 0x1, 0x20, 0o4000

    def __init__(self, path: Path, events: int = IN_ACCESS | IN_OPEN):
        libc = ctypes.CDLL(None, use_errno=True)
        self.descriptor = libc.inotify_init1(self.IN_NONBLOCK)
        watched = self.descriptor >= 0 and libc.inotify_add_watch(self.descriptor, bytes(path), events) >= 0
        if not watched:
            raise OSError(ctypes.get_errno(), f'cannot watch {path}')

    def touched(self) -> bool:
        try:
            events = os.read(self.descriptor, 65536)
        except BlockingIOError:
            return False
        return len(events) > 0

    def close(self):
        os.close(self.descriptor)
