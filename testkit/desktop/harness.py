"""Starts what the desktop tests and the shell benchmarks need: a virtual X display, WebKitWebDriver, and the shell
under either."""

import ctypes
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

from testkit.desktop.webdriver import Session, WebDriver

# The program refuses to run as root, whose rights its web content would keep: run by root (as CI runs), the tests
# start the shell and WebKitWebDriver as this ordinary user, which scripts/ordinary-user.sh sets up (`make test`
# does). Run by anyone else, they start it as themselves.
ORDINARY_USER = 'tessmora-user'


def _app_user() -> pwd.struct_passwd | None:
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(ORDINARY_USER)
    except KeyError:
        raise RuntimeError(f'run as root, the tests start the shell as {ORDINARY_USER}: '
                           'set it up with `bash scripts/ordinary-user.sh`') from None


APP_USER = _app_user()
# Options of subprocess.Popen that start a process as the shell's user.
AS_APP_USER = {'user': APP_USER.pw_uid, 'group': APP_USER.pw_gid, 'extra_groups': []} if APP_USER else {}


def give_to_app_user(path: Path) -> Path:
    """Makes the shell's user the owner of `path`, for a folder the shell writes in."""
    if APP_USER:
        os.chown(path, APP_USER.pw_uid, APP_USER.pw_gid)
    return path


def app_folder(prefix: str) -> Path:
    """A fresh temporary folder that the shell may write in."""
    return give_to_app_user(Path(tempfile.mkdtemp(prefix=prefix)))


def _reachable(checkout: Path) -> Path:
    """The checkout as the shell's user reaches it: as it is, or, where it sits in a folder that user may not enter
    (root's home), bound to a folder under /tmp in a mount namespace of the test process's own, which the processes
    it starts share and which ends with it."""
    if not APP_USER or subprocess.run(['test', '-r', str(checkout / 'Makefile')], **AS_APP_USER).returncode == 0:
        return checkout
    if ctypes.CDLL(None, use_errno=True).unshare(0x00020000) != 0:  # CLONE_NEWNS
        raise OSError(ctypes.get_errno(), 'no mount namespace for the checkout')
    # Mounts made outside still reach this namespace; none made here leaves it.
    subprocess.run(['mount', '--make-rslave', '/'], check=True)
    place = Path(tempfile.mkdtemp(prefix='tessmora-checkout-'))
    place.chmod(0o755)
    subprocess.run(['mount', '--bind', str(checkout), str(place)], check=True)
    return place


CHECKOUT = Path(__file__).resolve().parents[2]
ROOT = _reachable(CHECKOUT)
# Where the executables are: build/ unless TESSMORA_BINARIES names another folder (`make test-asan` names the
# sanitizer build's).
_binaries = Path(os.environ.get('TESSMORA_BINARIES', CHECKOUT / 'build')).resolve()
BINARIES = ROOT / _binaries.relative_to(CHECKOUT) if _binaries.is_relative_to(CHECKOUT) else _binaries
APP = BINARIES / 'tessmora'
WEBDRIVER_APP = BINARIES / 'tessmora-webdriver'
# The WebDriver build around the test front end of e2e/desktop/pages.
TEST_PAGES_APP = BINARIES / 'tessmora-test-pages'
TEST_PAGES = ROOT / 'build' / 'desktop-test-pages'
DIST = ROOT / 'dist'
APP_ORIGIN = 'tessmora://localhost'
STARTUP_TIMEOUT = 60.0
# Variables that keep GTK's settings (the file chooser's among them) in memory, where no desktop session holds them.
IN_MEMORY_SETTINGS = {'GSETTINGS_BACKEND': 'memory'}


def wait_until(condition, what: str, timeout: float = STARTUP_TIMEOUT):
    """Polls `condition` until it returns something truthy; fails with `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f'timed out waiting for {what}')
        time.sleep(0.05)


class VirtualDisplay:
    """An Xvfb server on a free display number, which it reports through a pipe once it accepts clients. It does not
    reset when its last client leaves: a reset hangs up on whoever connects meanwhile, and a test may end every
    client of the display before it starts the next."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1600x1200x24', '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError('Xvfb did not start')
        self.name = f':{number}'
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class AppEnvironment:
    """The environment the shell runs in, as a desktop session gives it: the virtual display, a session bus of its
    own (which starts the accessibility bus when asked, as a desktop's does), and a home with data and cache
    folders of its own, so every test run starts with empty web storage unless it shares the folder on purpose, and
    whatever the shell might write on its own (a download) would land there."""

    def __init__(self, display: VirtualDisplay, **extra: str):
        self.home = app_folder('tessmora-desktop-')
        self.variables = {key: value for key, value in os.environ.items()
                          if key not in ('WAYLAND_DISPLAY', 'LANGUAGE', 'LC_ALL', 'LC_MESSAGES',
                                         'DBUS_SESSION_BUS_ADDRESS')}
        self.variables.update(DISPLAY=display.name, GDK_BACKEND='x11', HOME=str(self.home),
                              XDG_DATA_HOME=str(self.home / 'data'),
                              XDG_CACHE_HOME=str(self.home / 'cache'), XDG_RUNTIME_DIR=str(self.home / 'run'),
                              **extra)
        (self.home / 'run').mkdir(mode=0o700)
        give_to_app_user(self.home / 'run')
        self.bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                                    env=self.variables, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    **AS_APP_USER)
        self.variables['DBUS_SESSION_BUS_ADDRESS'] = self.bus.stdout.readline().strip()

    def xdotool(self, *args: str) -> list[str]:
        """Runs xdotool on this environment's display; returns the words it printed."""
        return subprocess.run(['xdotool', *args], env=self.variables, capture_output=True, text=True, check=True,
                              timeout=60).stdout.split()

    def remove(self):
        self.bus.terminate()
        self.bus.wait()
        self.bus.stdout.close()
        shutil.rmtree(self.home, ignore_errors=True)


@contextmanager
def running_app(environment: AppEnvironment, binary: Path | str = APP):
    """Starts `binary` on the environment's display and yields the id of its main window once that shows; ends
    the process afterwards if it still runs."""
    app = subprocess.Popen([str(binary)], env=environment.variables, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, **AS_APP_USER)
    try:
        yield environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]
    finally:
        if app.poll() is None:
            app.terminate()
            app.wait(timeout=60)


def prepared_with_webdriver(environment: AppEnvironment, prepare):
    """Runs `prepare` with a session of build/tessmora-webdriver in the environment, ends the session and returns what
    `prepare` returned: what a WebDriver session leaves in the data folder (the studio's stored language) stays for
    the program a user runs there next, which WebDriver does not drive (it keeps file pickers from opening)."""
    with WebDriverService(environment) as service:
        session = service.launch_app()
        try:
            return prepare(session)
        finally:
            session.delete()
            # Its window goes with the program's end, a moment later: until then a search for the next program's
            # window would find it.
            wait_until(lambda: not visible_windows(environment, '--name', '^Tessmora$'),
                       "the WebDriver session's program to end")


def wait_for_paint(environment: AppEnvironment, window: str):
    """Waits until the window shows more than its one background colour: the page has painted."""
    def colours() -> int:
        counted = subprocess.run(['import', '-window', window, '-format', '%k', 'info:'], env=environment.variables,
                                 capture_output=True, text=True, timeout=60).stdout.strip()
        return int(counted) if counted.isdigit() else 0
    wait_until(lambda: colours() > 1, 'the page to paint')


def visible_windows(environment: AppEnvironment, *criteria: str) -> list[str]:
    """The ids of the visible windows that match xdotool search criteria, none when nothing matches."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', *criteria], env=environment.variables,
                           capture_output=True, text=True, timeout=60)
    return found.stdout.split()


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class WebDriverService:
    """WebKitWebDriver on a free loopback port; the shell it launches inherits `environment`."""

    def __init__(self, environment: AppEnvironment):
        self.environment = environment

    def __enter__(self):
        port = free_port()
        self.process = subprocess.Popen(['WebKitWebDriver', f'--port={port}'], env=self.environment.variables,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **AS_APP_USER)
        self.driver = WebDriver(f'http://127.0.0.1:{port}')
        wait_until(lambda: self.process.poll() is not None or self.driver.ready(), 'WebKitWebDriver')
        if self.process.poll() is not None:
            raise RuntimeError('WebKitWebDriver ended at start')
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def launch_app(self, binary: Path = WEBDRIVER_APP) -> Session:
        """Starts `binary` (build/tessmora-webdriver unless given) for a new session; it drives the main window's
        web view."""
        session = self.driver.new_session({
            'webkitgtk:browserOptions': {'binary': str(binary), 'args': ['--automation']},
        })
        wait_until(lambda: session.execute('return document.readyState') == 'complete', 'the page to load')
        return session
