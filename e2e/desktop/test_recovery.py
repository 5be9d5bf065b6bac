"""Web content in a sandbox, and a studio that comes back when its web content process ends. The shell runs as
build/tessmora (what users start) or as build/tessmora-webdriver started here with its automation channel, so that
WebDriver sessions can attach to it again after each end (a session does not outlive the page it drove)."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest
from contextlib import contextmanager
from pathlib import Path

from screen import region_colour
from stop_dialog import STOP_TITLE, stopped_with_the_dialog
from studio_fixtures import AQUA, FLOWER, PRESS_AND_AWAIT_SAVE, open_file_picker
from testkit.desktop.harness import (APP, AS_APP_USER, BINARIES, IN_MEMORY_SETTINGS, ROOT, WEBDRIVER_APP, AppEnvironment,
                                     VirtualDisplay, WebDriverService, app_folder, free_port, give_to_app_user,
                                     prepared_with_webdriver, running_app, visible_windows, wait_for_paint, wait_until)
from testkit.desktop.processes import parent_of, web_processes
from testkit.desktop.services_page import PATTERN_JS, SAVE_OPTIONS, ShellPage
from testkit.desktop.studio_page import NOTICE, centre, press, wait_for_notice, wait_for_studio
from testkit.desktop.webdriver import Session, WebDriverError

WITHOUT_NAMESPACES = BINARIES / 'tessmora-without-namespaces'

RESTARTED = {
    'en': 'Tessmora stopped unexpectedly and was restarted. The image queue was emptied.',
    'de': 'Tessmora wurde unerwartet beendet und neu gestartet. Die Bilderliste wurde geleert.',
}


def bubblewrap_without_namespaces() -> str:
    """What bubblewrap itself says to an ordinary user, whom the program runs as, where it can make no namespace:
    its words change between its releases."""
    said = subprocess.run([str(WITHOUT_NAMESPACES), '/usr/bin/bwrap', '--unshare-pid', '--ro-bind', '/', '/', 'true'],
                          capture_output=True, text=True, check=False, **AS_APP_USER)
    assert said.returncode != 0 and said.stderr.startswith('bwrap: '), said
    return said.stderr.splitlines()[0]


class AttachedShell:
    """build/tessmora-webdriver started with its automation channel on a free port; `session` is a WebDriver
    session attached to it, made anew after each end of the web content process, and `page` its studio page's
    native services."""

    def __init__(self, environment: AppEnvironment, service: WebDriverService):
        self.environment = environment
        self.service = service
        self.address = f'127.0.0.1:{free_port()}'
        self.process = subprocess.Popen([str(WEBDRIVER_APP), '--automation'],
                                        env={**environment.variables, 'WEBKIT_INSPECTOR_SERVER': self.address},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, **AS_APP_USER)
        self.window = environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]
        self.session = None
        self.page = None
        self.attach()

    def attach(self) -> Session:
        if self.session:
            try:
                self.session.delete()
            except WebDriverError:
                pass  # deleted already, with the page that ended
        self.session = wait_until(self.try_to_attach, 'a session with the shell')
        self.session.call('POST', '/timeouts', {'script': 300_000})
        wait_for_studio(self.session)
        self.page = ShellPage(self.service, self.environment, self.session)
        return self.session

    def try_to_attach(self) -> Session | None:
        try:
            return self.service.driver.new_session({'webkitgtk:browserOptions': {'targetAddress': self.address}})
        except WebDriverError:
            return None

    def web_process(self) -> int:
        return wait_until(lambda: web_processes(self.process.pid), 'the web process')[-1]

    def kill_web_process(self) -> None:
        """Ends the web content process as a crash would, and waits for the studio to be loaded again."""
        ended = self.web_process()
        os.kill(ended, signal.SIGKILL)
        wait_until(lambda: [pid for pid in web_processes(self.process.pid) if pid != ended], 'a new web process')
        self.attach()

    def notice(self) -> str:
        return self.session.execute(NOTICE)

    def close(self) -> str:
        """Ends the shell; returns what it wrote to standard error."""
        if self.process.poll() is None:
            self.process.terminate()
        return self.process.communicate(timeout=60)[1]


@contextmanager
def freezable_disk(folder: Path):
    """A small ext4 file system on a loop device, mounted at `folder` and owned by the shell's user; the test may
    freeze it (fsfreeze), which holds every write to it until it is thawed."""
    image = folder.with_suffix('.img')
    subprocess.run(['truncate', '-s', '16M', str(image)], check=True)
    subprocess.run(['mkfs.ext4', '-q', '-F', str(image)], check=True)
    folder.mkdir()
    subprocess.run(['mount', '-o', 'loop', str(image), str(folder)], check=True)
    try:
        give_to_app_user(folder)
        yield folder
    finally:
        subprocess.run(['fsfreeze', '-u', str(folder)], stderr=subprocess.DEVNULL, check=False)
        subprocess.run(['umount', str(folder)], check=False)
        image.unlink()


def blocked_in_the_kernel(pid: int) -> bool:
    """Whether a thread of the process waits uninterruptibly, as a write to a frozen file system does."""
    for task in Path(f'/proc/{pid}/task').iterdir():
        try:
            if (task / 'stat').read_text().rsplit(')', 1)[1].split()[0] == 'D':
                return True
        except OSError:
            continue
    return False


class Recovery(unittest.TestCase):
    def setUp(self):
        self.display = VirtualDisplay().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.environment = AppEnvironment(self.display, **IN_MEMORY_SETTINGS)
        self.addCleanup(self.environment.remove)
        self.service = WebDriverService(self.environment).__enter__()
        self.addCleanup(self.service.__exit__, None, None, None)
        self.shell = AttachedShell(self.environment, self.service)
        self.addCleanup(self.shell.close)
        self.folder = app_folder('tessmora-recovery-')
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def choose(self, *paths: Path):
        self.shell.session.send_keys(self.shell.session.find('.drop-zone input[type=file]'), '\n'.join(map(str, paths)))

    def save_result(self, path: Path) -> str:
        """Saves the first result through the real GTK dialog under `path`; returns the notice the save ends with."""
        return self.shell.page.answer_save_dialog(PRESS_AND_AWAIT_SAVE, ['.file-row .download-button', ''], str(path))

    def import_convert_and_save(self, name: str):
        self.choose(FLOWER)
        wait_for_notice(self.shell.session, '1 image added.' if self.language() == 'en' else '1 Bild hinzugefügt.')
        press(self.shell.session, '.primary')
        wait_until(lambda: self.shell.session.execute("return document.querySelector('.size-badge') !== null"),
                   'the result')
        target = self.folder / name
        self.save_result(target)
        self.assertEqual(target.read_bytes()[8:12], b'WEBP')

    def language(self) -> str:
        return self.shell.session.execute('return document.documentElement.lang')

    def leftovers(self) -> list[str]:
        """Temporary files of a save anywhere they could be left: the save folder and the shell's home."""
        return [str(path) for folder in (self.folder, self.environment.home) for path in folder.rglob('.tessmora-*')]

    OUTPUT_SETTINGS = """
        return {
          format: document.querySelector('input[name=format]:checked').value,
          quality: document.querySelector('#quality').value,
          resize: document.querySelector('input.switch').checked,
          edge: document.querySelector('#edge')?.value ?? null,
        };
    """

    def set_output_settings(self):
        """JPG at 64 %, resized to at most 1280 pixels, set through the controls."""
        session = self.shell.session
        session.execute("""
            document.querySelector('input[name=format][value=jpeg]').click();
            const quality = document.querySelector('#quality');
            quality.value = '64';
            quality.dispatchEvent(new Event('input', { bubbles: true }));
            document.querySelector('input.switch').click();
        """)
        wait_until(lambda: session.execute("return document.querySelector('#edge') !== null"), 'the edge field')
        session.execute("""
            const edge = document.querySelector('#edge');
            edge.value = '1280';
            edge.dispatchEvent(new Event('input', { bubbles: true }));
        """)
        self.assertEqual(session.execute(self.OUTPUT_SETTINGS),
                         {'format': 'jpeg', 'quality': '64', 'resize': True, 'edge': '1280'})

    def test_the_output_settings_come_back_after_an_end_but_not_with_the_next_launch(self):
        self.set_output_settings()
        self.shell.kill_web_process()
        self.assertEqual(self.shell.notice(), RESTARTED['en'])
        self.assertEqual(self.shell.session.execute(self.OUTPUT_SETTINGS),
                         {'format': 'jpeg', 'quality': '64', 'resize': True, 'edge': '1280'})
        # The program's next run, on the same data folder, starts with the studio's defaults. WebKitWebDriver
        # holds one session at a time.
        self.shell.session.delete()
        self.shell.close()
        self.shell = AttachedShell(self.environment, self.service)
        self.addCleanup(self.shell.close)
        self.assertEqual(self.shell.session.execute(self.OUTPUT_SETTINGS),
                         {'format': 'webp', 'quality': '82', 'resize': False, 'edge': None})

    def test_after_an_end_while_idle_the_studio_says_so_and_works(self):
        self.shell.kill_web_process()
        self.assertEqual(self.shell.notice(), RESTARTED['en'])
        self.import_convert_and_save('after-restart.webp')
        self.assertEqual(self.leftovers(), [])

    def test_an_end_during_a_webp_conversion_run_in_german_leaves_nothing_behind(self):
        self.shell.session.execute("localStorage.setItem('tessmora:language', 'de'); location.reload();")
        self.shell.attach()
        copies = []
        for index in range(6):
            copies.append(self.folder / f'photo {index}.jpg')
            shutil.copy(AQUA, copies[-1])
        self.choose(*copies)
        wait_for_notice(self.shell.session, '6 Bilder hinzugefügt.')
        press(self.shell.session, '.primary')
        wait_until(lambda: self.shell.notice().startswith('Bild 2 von 6 wird konvertiert'), 'the run under way',
                   timeout=120)
        self.shell.kill_web_process()
        self.assertEqual(self.shell.notice(), RESTARTED['de'])
        self.assertEqual(self.shell.session.execute("return document.querySelectorAll('.file-row').length"), 0)
        self.import_convert_and_save('nach-dem-neustart.webp')
        self.assertEqual(sorted(path.name for path in self.folder.iterdir()),
                         sorted([*(path.name for path in copies), 'nach-dem-neustart.webp']))
        self.assertEqual(self.leftovers(), [])

    def test_a_save_dialog_of_the_page_that_ended_closes_and_the_next_page_can_save(self):
        page = self.shell.page
        before = page.visible_windows()
        self.shell.session.execute("window.studioServices().then(({ save }) => save(arguments[0]));", SAVE_OPTIONS)
        dialog = wait_until(lambda: page.new_window(before), 'the save dialog')
        self.shell.kill_web_process()
        wait_until(lambda: dialog not in page.visible_windows(), 'the save dialog to close')
        self.import_convert_and_save('saved.webp')

    @unittest.skipUnless(os.geteuid() == 0, 'mounting and freezing a file system needs root')
    def test_a_write_of_a_page_that_ended_never_lands_after_the_next_page_has_loaded(self):
        with freezable_disk(self.folder / 'disk') as disk:
            target = disk / 'kept.zip'
            target.write_bytes(b'earlier')
            give_to_app_user(target)
            self.assertEqual(self.shell.page.save(str(target), confirm_replace=True), {'value': str(target)})
            # Every write to the disk waits from now on: the old page's write is taken in, and then held at the
            # disk until its page has ended and the next page is up.
            subprocess.run(['fsfreeze', '-f', str(disk)], check=True)
            self.shell.session.execute(f"""
                const bytes = {PATTERN_JS.replace('args[0]', 'arguments[1]')};
                window.studioServices().then(({{ writeFile }}) => writeFile(arguments[0], bytes));
            """, str(target), 1 << 20)
            wait_until(lambda: blocked_in_the_kernel(self.shell.process.pid), 'the write to reach the frozen disk')
            self.shell.kill_web_process()
            subprocess.run(['fsfreeze', '-u', str(disk)], check=True)
            wait_until(lambda: not list(disk.glob('.tessmora-*')) and not blocked_in_the_kernel(self.shell.process.pid),
                       'the old write to end')
            self.assertEqual(target.read_bytes(), b'earlier')
            # The new page saves there as usual.
            self.assertEqual(self.shell.page.save(str(target), confirm_replace=True), {'value': str(target)})
            self.assertEqual(self.shell.page.write_file(str(target), 64), {'value': '<nothing>'})

    def test_a_batch_that_cannot_fit_ends_in_a_restart_that_names_the_memory(self):
        ended = self.shell.web_process()
        try:
            # More than the web content may take on any machine: 40 pieces of 256 MiB, each filled.
            self.shell.session.execute_async("""
                window.hoard = [];
                for (let i = 0; i < 40; i += 1) {
                  window.hoard.push(new Uint8Array(256 << 20).fill(1));
                  await new Promise((resolve) => setTimeout(resolve, 20));
                }
                return 'all of it';
            """)
            self.fail('the web content took more memory than the machine can give')
        except WebDriverError:
            pass  # the page ended under the script
        wait_until(lambda: [pid for pid in web_processes(self.shell.process.pid) if pid != ended], 'a new web process')
        self.shell.attach()
        self.assertEqual(self.shell.notice(), 'Tessmora ran out of memory and was restarted. The image queue was '
                                              'emptied. Try fewer or smaller images.')

    def test_three_ends_within_a_minute_stop_the_restarts_with_a_dialog_and_quit_ends_the_program(self):
        self.shell.kill_web_process()
        self.shell.kill_web_process()
        os.kill(self.shell.web_process(), signal.SIGKILL)
        dialog = wait_until(lambda: visible_windows(self.environment, '--name', STOP_TITLE), 'the stop dialog')[0]
        self.environment.xdotool('windowfocus', '--sync', dialog)
        self.environment.xdotool('key', '--clearmodifiers', 'Return')
        self.assertEqual(self.shell.process.wait(timeout=60), 101)
        self.assertIn('Tessmora stopped: the web content stopped three times within a minute\n', self.shell.close())


def is_orange(colour: tuple[int, int, int]) -> bool:
    red, green, blue = colour
    return red > 150 and red > green > blue


class SandboxedWebContent(unittest.TestCase):
    def test_a_photo_chosen_in_the_gtk_file_chooser_is_imported(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, **IN_MEMORY_SETTINGS)
            try:
                # Where the drop button and the preview of an imported photo lie; the layout of the window's size
                # is the same in every build. WebDriver keeps the chooser from opening, so the program a user runs
                # is driven with the pointer and keys.
                def places(session) -> tuple[list[int], list[int]]:
                    button = centre(session, '.drop-button')
                    session.send_keys(session.find('.drop-zone input[type=file]'), str(FLOWER))
                    preview = wait_until(lambda: session.execute("""
                        const image = document.querySelector('.workspace-preview img');
                        if (!image?.complete || !image.naturalWidth) return null;
                        const box = image.getBoundingClientRect();
                        return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
                    """), 'the preview of an imported photo')
                    return button, preview
                button, preview = prepared_with_webdriver(environment, places)
                with running_app(environment) as window:
                    chooser = open_file_picker(environment, window, button, 'Choose images')
                    environment.xdotool('key', '--clearmodifiers', 'ctrl+l')
                    environment.xdotool('type', '--clearmodifiers', '--delay', '5', str(FLOWER))

                    # The first Return takes the typed path from the completion, the next one opens it.
                    def chosen() -> bool:
                        if chooser not in visible_windows(environment, '--name', '^Choose images$'):
                            return True
                        environment.xdotool('key', '--clearmodifiers', 'Return')
                        return False
                    wait_until(chosen, 'the chooser to take the photo')
                    # The flower's orange petals fill the preview's middle.
                    wait_until(lambda: is_orange(region_colour(environment, window, *preview)),
                               'the photo in the preview')
            finally:
                environment.remove()

    def test_the_web_content_process_sees_neither_the_home_nor_other_caches_nor_the_hosts_tmp_nor_the_checkout(self):
        host_file = Path(tempfile.mkdtemp(prefix='tessmora-host-')) / 'host.txt'
        host_file.write_text('the host /tmp')
        self.addCleanup(shutil.rmtree, host_file.parent, ignore_errors=True)
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            (environment.home / 'letter.txt').write_text('the user\'s own file')
            # Another program's cache, such as compiled shaders, which planted code could change.
            other_cache = Path(environment.variables['XDG_CACHE_HOME']) / 'mesa_shader_cache' / 'index'
            other_cache.parent.mkdir(parents=True)
            give_to_app_user(other_cache.parent.parent)
            other_cache.write_text('another program\'s cache')
            try:
                with running_app(environment) as window:
                    pid = int(environment.xdotool('getwindowpid', window)[0])
                    web = wait_until(lambda: web_processes(pid), 'the web process')[0]
                    root = Path(f'/proc/{web}/root')
                    seen = {path: (root / path.relative_to('/')).exists()
                            for path in (environment.home / 'letter.txt', host_file, ROOT / 'Makefile',
                                         other_cache, Path('/root'), Path('/home'))}
                    runs_under = Path(f'/proc/{parent_of(web)}/cmdline').read_bytes().split(b'\0')[0]
            finally:
                environment.remove()
        self.assertEqual(seen, dict.fromkeys(seen, False))
        self.assertEqual(runs_under, b'/usr/bin/bwrap')

    def test_where_the_sandbox_cannot_start_the_user_is_told_and_no_web_content_runs(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            try:
                status, stderr = stopped_with_the_dialog(environment, [str(WITHOUT_NAMESPACES), str(APP)])
            finally:
                environment.remove()
        self.assertEqual(status, 101)
        self.assertEqual(stderr, f'Tessmora stopped: {bubblewrap_without_namespaces()}\n')

if __name__ == '__main__':
    unittest.main()
