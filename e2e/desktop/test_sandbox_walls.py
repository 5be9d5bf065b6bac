"""The walls around the web content process, as a compromised decoder would meet them: a probe runs in the live web
process's namespaces (nsenter, as its user) and looks for what it could reach, and links and pipes are planted, as
such a probe would, in every folder of the program's before a launch. build/tessmora as a user starts it."""

import json
import os
import socket
import subprocess
import unittest
from pathlib import Path

from stop_dialog import stopped_with_the_dialog
from testkit.desktop.harness import (APP, AppEnvironment, VirtualDisplay, give_to_app_user, running_app, wait_for_paint,
                                     wait_until)
from testkit.desktop.processes import web_processes

IDENTIFIER = 'studio.tessmora.Tessmora'

# Runs in the web process's namespaces: reports which of the paths it is given exist there and which it can open
# for reading, and whether the sound server socket takes a connection.
PROBE = """
import json, os, socket, sys
seen = {}
for path in sys.argv[1:]:
    try:
        with open(path, 'rb'):
            seen[path] = 'opened'
    except FileNotFoundError:
        seen[path] = 'absent'
    except OSError as error:
        seen[path] = type(error).__name__
print(json.dumps(seen))
"""


def probe(pid: int, *paths: str) -> dict[str, str]:
    """What the web process `pid` may open of `paths`, tried in its own namespaces as its own user."""
    status = dict(line.split(':\t', 1) for line in Path(f'/proc/{pid}/status').read_text().splitlines())
    uid, gid = status['Uid'].split()[0], status['Gid'].split()[0]
    python = os.open('/usr/bin/python3', os.O_RDONLY)
    try:
        # The sandbox has no /usr/bin: the interpreter runs from the descriptor, its library from /usr/lib.
        result = subprocess.run(['nsenter', f'--target={pid}', '--user', '--mount', '--pid', '--net', '--ipc',
                                 '--uts', f'--setuid={uid}', f'--setgid={gid}', '--', f'/proc/self/fd/{python}',
                                 '-I', '-c', PROBE, *paths], pass_fds=(python,), capture_output=True, text=True,
                                timeout=60, check=True)
    finally:
        os.close(python)
    return json.loads(result.stdout)


class ListeningSocket:
    """A Unix socket that listens at `path`, as a sound server's does."""

    def __init__(self, path: Path):
        path.parent.mkdir(parents=True, exist_ok=True)
        give_to_app_user(path.parent)
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(str(path))
        self.server.listen()

    def close(self):
        self.server.close()


class LiveWebContent(unittest.TestCase):
    """One launch of build/tessmora in a desktop session with a sound server socket, probed from inside."""

    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay().__enter__()
        cls.environment = AppEnvironment(cls.display)
        cls.sound = ListeningSocket(Path(cls.environment.variables['XDG_RUNTIME_DIR']) / 'pulse' / 'native')
        cls.letter = cls.environment.home / 'letter.txt'
        cls.letter.write_text("the user's letter")
        cls.app = running_app(cls.environment)
        window = cls.app.__enter__()
        cls.shell = int(cls.environment.xdotool('getwindowpid', window)[0])
        cls.web = wait_until(lambda: web_processes(cls.shell), 'the web process')[0]

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.sound.close()
        cls.environment.remove()
        cls.display.__exit__(None, None, None)

    def test_web_content_holds_no_capability_and_cannot_read_what_root_owns(self):
        status = dict(line.split(':\t', 1) for line in Path(f'/proc/{self.web}/status').read_text().splitlines())
        self.assertEqual(status['CapEff'], '0000000000000000')
        self.assertNotEqual(os.readlink(f'/proc/{self.web}/ns/user'), os.readlink('/proc/self/ns/user'))
        self.assertNotEqual(status['Uid'].split()[0], '0')
        self.assertEqual(probe(self.web, '/etc/shadow'), {'/etc/shadow': 'PermissionError'})

    def test_web_content_reaches_no_session_bus_and_no_sound_server(self):
        runtime = self.environment.variables['XDG_RUNTIME_DIR']
        environ = dict(entry.split('=', 1) for entry in
                       Path(f'/proc/{self.web}/environ').read_bytes().decode().split('\0') if '=' in entry)
        self.assertNotIn('DBUS_SESSION_BUS_ADDRESS', environ)
        # The session bus proxy, through which the engine lets web content call the desktop portal, and the sound
        # server's socket and folder.
        reachable = probe(self.web, f'{runtime}/webkitgtk/bus', f'{runtime}/bus', f'{runtime}/pulse/native')
        self.assertEqual(set(reachable.values()), {'absent'}, reachable)

    def test_web_content_may_write_only_its_own_folder_and_the_engines_media_keys(self):
        home = str(self.environment.home)
        writable = sorted(fields[4] for fields in (line.split() for line in
                                                    Path(f'/proc/{self.web}/mountinfo').read_text().splitlines())
                          if fields[4].startswith(home) and 'rw' in fields[5].split(','))
        self.assertEqual(writable, [f'{home}/cache/{IDENTIFIER}/web-content',
                                    f'{home}/data/{IDENTIFIER}/mediakeys/v1'])
        self.assertEqual(probe(self.web, str(self.letter)), {str(self.letter): 'absent'})


class PlantedFiles(unittest.TestCase):
    """What a probe in web content could plant, planted before a launch: nothing may hang the launch or be followed
    to a file of the user's."""

    def plant(self, environment: AppEnvironment, letter: Path, made: Path):
        cache = environment.home / 'cache' / IDENTIFIER
        data = environment.home / 'data' / IDENTIFIER
        # Where the engine and this process open files, in every folder that web content could write: the program's
        # cache folder, which the sandbox was given before, the web content's own folder now, and the engine's
        # media-keys folder.
        for folder in (cache, cache / 'web-content'):
            folder.mkdir(mode=0o700, exist_ok=True)
            for name in ('mesa_shader_cache/index', 'fontconfig/cache', 'WebKitCache/Version 17/salt',
                         'CacheStorage/salt', 'hsts-storage.sqlite'):
                (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / 'mesa_shader_cache' / 'index').symlink_to(letter)
            (folder / 'fontconfig' / 'cache').symlink_to(letter)
            os.mkfifo(folder / 'WebKitCache' / 'Version 17' / 'salt')
            (folder / 'CacheStorage' / 'salt').symlink_to(made)
            os.mkfifo(folder / 'hsts-storage.sqlite')
        (data / 'mediakeys' / 'v1').mkdir(parents=True)
        os.mkfifo(data / 'mediakeys' / 'v1' / 'salt')
        for folder in (environment.home, cache.parent, data.parent):
            for path in [folder, *folder.rglob('*')]:
                os.chown(path, *(os.stat(environment.home)[4:6]), follow_symlinks=False)

    def test_links_and_pipes_in_the_programs_folders_neither_hang_a_launch_nor_lead_elsewhere(self):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            letter = environment.home / 'letter.txt'
            letter.write_bytes(b'x' * 3_000_000)
            made = environment.home / 'made through a link'
            try:
                (environment.home / 'cache' / IDENTIFIER).mkdir(parents=True, mode=0o700)
                (environment.home / 'data' / IDENTIFIER).mkdir(parents=True, mode=0o700)
                self.plant(environment, letter, made)
                with running_app(environment) as window:
                    wait_for_paint(environment, window)
                self.assertEqual(letter.read_bytes(), b'x' * 3_000_000)
                self.assertFalse(made.exists())
            finally:
                environment.remove()


class ProgramFolders(unittest.TestCase):
    """The program's cache folder as others may have left it: each is refused with the stop dialog, and no web
    content runs."""

    def test_a_cache_folder_that_is_a_link_or_not_this_users_alone_stops_the_program_with_the_dialog(self):
        with VirtualDisplay() as display:
            for case in ('a link to the documents', 'a link to the home', "another user's, open to all"):
                with self.subTest(case):
                    environment = AppEnvironment(display)
                    documents = environment.home / 'Documents'
                    documents.mkdir()
                    cache = environment.home / 'cache'
                    cache.mkdir()
                    give_to_app_user(cache)
                    folder = cache / IDENTIFIER
                    if case == 'a link to the documents':
                        folder.symlink_to(documents)
                    elif case == 'a link to the home':
                        folder.symlink_to(environment.home)
                    else:
                        folder.mkdir(mode=0o777)
                        folder.chmod(0o777)
                        os.chown(folder, 65534, 65534)
                    try:
                        status, stderr = stopped_with_the_dialog(environment, [str(APP)])
                    finally:
                        environment.remove()
                    self.assertEqual(status, 101)
                    self.assertTrue(stderr.startswith(f'Tessmora stopped: {folder} '), stderr)
                    self.assertEqual(list(documents.iterdir()) if documents.exists() else [], [])


class Root(unittest.TestCase):
    def test_run_by_root_the_program_refuses_to_start(self):
        if os.geteuid() != 0:
            self.skipTest('only root can start the program as root')
        with VirtualDisplay() as display:
            environment = AppEnvironment(display)
            try:
                result = subprocess.run([str(APP)], env=environment.variables, capture_output=True, text=True,
                                        timeout=60)
            finally:
                environment.remove()
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stderr, 'Tessmora does not run as root, whose rights its web content would keep: '
                                        'start it as an ordinary user\n')


if __name__ == '__main__':
    unittest.main()
