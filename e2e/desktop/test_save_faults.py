"""Saves that fail after the user has chosen where: a full disk, a folder made read-only, a folder removed. Each
save goes through the studio's page-side `save` and `writeFile` modules in the shell, as its saves do (real GTK
dialog answered with xdotool, real write-file service); the fault strikes between the dialog's answer and the
write. Every such save must reject,
leave the file that was there before whole, leave no temporary file behind, and leave the shell working.

The faults are real file systems, which only root may mount: a small tmpfs, remounted read-only where the folder
must refuse writes. The shell itself runs as an ordinary user, who owns the file systems."""

import contextlib
import os
import subprocess
import unittest
from pathlib import Path

from shell_test_cases import SavingTestCase
from testkit.desktop.harness import APP_USER, give_to_app_user
from testkit.desktop.services_page import pattern_bytes

# Saves `size` pattern bytes as the studio's save does, through its page-side modules: the save dialog with the
# suggested name, then writeFile to the path it returned. Between the two the save waits until the test has struck
# (window.faultGate).
SAVE_WITH_GATE = """
    const [name, size] = arguments;
    const bytes = Uint8Array.from({ length: size }, (_, i) => Math.imul(i, 2654435761) >>> 24);
    const gate = {};
    gate.reached = new Promise((resolve) => { gate.reach = resolve; });
    gate.passed = new Promise((resolve) => { gate.pass = resolve; });
    window.faultGate = gate;
    window.pendingSave = window.studioServices().then(async ({ save, writeFile }) => {
      const extension = name.slice(name.lastIndexOf('.') + 1);
      const path = await save({ defaultPath: name, filters: [{ name: extension.toUpperCase(), extensions: [extension] }] });
      gate.reach(path);
      await gate.passed;
      return writeFile(path, bytes);
    }).then((value) => ({ value: value === undefined ? '<nothing>' : value }), (error) => ({ error: error.message }));
"""

MOUNT_SIZE = 1024 * 1024
EARLIER = pattern_bytes(100_000)[::-1]


@contextlib.contextmanager
def small_disk(folder: Path):
    """A 1 MiB tmpfs mounted at `folder`, unmounted afterwards whatever happened."""
    folder.mkdir()
    owner = f',uid={APP_USER.pw_uid},gid={APP_USER.pw_gid}' if APP_USER else ''
    subprocess.run(['mount', '-t', 'tmpfs', '-o', f'size={MOUNT_SIZE},mode=0755{owner}', 'tmpfs', str(folder)],
                   check=True)
    try:
        yield folder
    finally:
        subprocess.run(['umount', '-l', str(folder)], check=False)


def fill(folder: Path):
    """Takes every free byte of the file system that holds `folder`."""
    with open(folder / 'filler', 'wb') as filler:
        with contextlib.suppress(OSError):
            while True:
                filler.write(b'\0' * 65536)
                filler.flush()
                os.fsync(filler.fileno())


def make_read_only(folder: Path):
    subprocess.run(['mount', '-o', 'remount,ro', str(folder)], check=True)


def remove(folder: Path):
    subprocess.run(['rm', '-rf', str(folder)], check=True)


class SaveFaults(SavingTestCase):
    def save_with_fault(self, target: Path, size: int, strike, confirm_replace: bool) -> dict:
        """Saves through the page-side modules, choosing `target` in the dialog; `strike` runs once the dialog has
        answered and before the bytes are written. Returns the write's outcome."""
        self.shell.open_and_answer_save_dialog(SAVE_WITH_GATE, [target.name, size], str(target), confirm_replace)
        chosen = self.shell.session.execute_async('return await window.faultGate.reached;')
        self.assertEqual(chosen, str(target))
        strike()
        self.shell.session.execute('window.faultGate.pass();')
        return self.shell.session.execute_async('return await window.pendingSave;')

    def check_fault(self, folder, strike, error: str, size: int = 5000):
        """Saves over the file in the folder that `folder(replacing)` gives and as a new file beside it, with
        `strike` between the dialog and the write: each save must reject with `error` (given the target), keep
        the earlier file byte for byte and leave nothing else behind; a removed folder stays removed."""
        for replacing in [True, False]:
            with self.subTest(replacing=replacing), folder(replacing) as chosen:
                # The user's own file, as the shell may write any file of theirs in place.
                (chosen / 'kept.zip').write_bytes(EARLIER)
                give_to_app_user(chosen / 'kept.zip')
                target = chosen / ('kept.zip' if replacing else 'new.zip')
                outcome = self.save_with_fault(target, size, lambda: strike(chosen), confirm_replace=replacing)
                self.assertEqual(outcome, {'error': error.format(target=target)})
                if strike is remove:
                    self.assertFalse(chosen.exists())
                else:
                    self.assertEqual({path.name for path in chosen.iterdir()} - {'filler'}, {'kept.zip'})
                    self.assertEqual((chosen / 'kept.zip').read_bytes(), EARLIER)
        self.assert_shell_alive()

    def disk(self, replacing: bool):
        return small_disk(self.folder / f'disk-{replacing}')

    @contextlib.contextmanager
    def plain_folder(self, replacing: bool):
        folder = self.folder / f'chosen-{replacing}'
        folder.mkdir()
        yield give_to_app_user(folder)

    def test_a_full_disk_rejects_the_save_and_keeps_the_earlier_file(self):
        self.check_fault(self.disk, fill, 'cannot write {target}: No space left on device', size=200_000)

    def test_a_folder_made_read_only_after_choosing_rejects_the_save_and_keeps_the_earlier_file(self):
        self.check_fault(self.disk, make_read_only, 'cannot open {target}: Read-only file system')

    def test_a_folder_removed_after_choosing_rejects_the_save_and_creates_nothing(self):
        self.check_fault(self.plain_folder, remove, 'cannot open {target}: No such file or directory')


if __name__ == '__main__':
    unittest.main()
