"""What keeps the web view inside the shell: the engine's own environment variables, the context menu, downloads and
the network. build/tessmora as a user starts it, and build/tessmora-webdriver where the test must add to the page."""

import socket
import threading
import unittest
from pathlib import Path

from context_menu import choose_about, close_context_menu, open_context_menu
from shell_test_cases import DesktopTestCase
from testkit.desktop.harness import AppEnvironment, VirtualDisplay, free_port, running_app, wait_until
from testkit.desktop.processes import descendants, listening_sockets, web_processes

# Each opens a channel into the engine, turns its sandbox off or loads other code; set by a local process that
# starts the program, none may take effect.
HOSTILE_ENGINE_VARIABLES = {
    'WEBKIT_INSPECTOR_SERVER': '127.0.0.1:{port}',
    'WEBKIT_INSPECTOR_HTTP_SERVER': '127.0.0.1:{port}',
    'WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS': '1',
    'WEBKIT_FORCE_SANDBOX': '0',
    'WEBKIT_EXEC_PATH': '/nonexistent',
    'WEBKIT_INJECTED_BUNDLE_PATH': '/nonexistent',
    'WEBKIT_DEBUG': 'all',
    'JSC_useConcurrentJIT': 'true',
    'JSC_useDollarVM': 'true',
}


def refuses_connections(port: int) -> bool:
    with socket.socket() as probe:
        return probe.connect_ex(('127.0.0.1', port)) != 0


class EngineVariables(unittest.TestCase):
    def test_the_program_opens_no_inspector_and_its_web_process_runs_as_configured(self):
        ports = {name: free_port() for name in HOSTILE_ENGINE_VARIABLES if '{port}' in HOSTILE_ENGINE_VARIABLES[name]}
        variables = {name: value.format(port=ports.get(name)) for name, value in HOSTILE_ENGINE_VARIABLES.items()}
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, **variables)
            try:
                with running_app(environment) as window:
                    pid = int(environment.xdotool('getwindowpid', window)[0])
                    web = wait_until(lambda: web_processes(pid), 'the web process')
                    listening = listening_sockets([pid, *descendants([pid])])
                    environ = {entry.partition(b'=')[0].decode(): entry.partition(b'=')[2].decode()
                               for entry in Path(f'/proc/{web[0]}/environ').read_bytes().split(b'\0') if entry}
            finally:
                environment.remove()
        self.assertEqual(listening, [])
        for name, port in ports.items():
            self.assertTrue(refuses_connections(port), f'{name} opened port {port}')
        self.assertEqual(environ.get('JSC_useConcurrentJIT'), 'false')
        # Large buffers are unmapped when freed rather than kept in glibc's main heap.
        self.assertEqual(environ.get('GLIBC_TUNABLES'), 'glibc.malloc.mmap_threshold=1048576')
        self.assertEqual([name for name in HOSTILE_ENGINE_VARIABLES if name in environ and name != 'JSC_useConcurrentJIT'],
                         [])


class Listener:
    """A TCP listener on a free loopback port that counts the connections it accepts."""

    def __enter__(self):
        self.server = socket.create_server(('127.0.0.1', 0))
        self.port = self.server.getsockname()[1]
        self.accepted = 0
        self.thread = threading.Thread(target=self.accept, daemon=True)
        self.thread.start()
        return self

    def accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.accepted += 1
            connection.close()

    def __exit__(self, *exc):
        self.server.shutdown(socket.SHUT_RDWR)  # wakes the accept, which closing alone would leave waiting
        self.thread.join()
        self.server.close()


# Adds one connection hint of each kind; resolves once the hints that report their end (the preloads, which the
# page policy refuses) have done so.
ADD_HINTS = """
const address = args[0];
const ended = [];
for (const [rel, extra] of [['preconnect', {}], ['dns-prefetch', {}], ['prefetch', {}], ['preload', { as: 'fetch' }],
                            ['preload', { as: 'image' }], ['preconnect', { crossorigin: '' }]]) {
  const link = document.createElement('link');
  link.rel = rel;
  link.href = address;
  for (const [name, value] of Object.entries(extra)) link.setAttribute(name, value);
  if (rel === 'preload') {
    ended.push(new Promise((resolve) => { link.onload = link.onerror = resolve; }));
  }
  document.head.append(link);
}
await Promise.all(ended);
"""


class ConnectionHints(DesktopTestCase):
    def test_hints_to_a_loopback_listener_make_no_connection(self):
        with Listener() as listener:
            self.session.execute_async(ADD_HINTS, f'http://127.0.0.1:{listener.port}/')
            # A hint that got through reaches the listener within milliseconds; nothing marks one that never will,
            # so the listener is watched for a while.
            with self.assertRaises(TimeoutError):
                wait_until(lambda: listener.accepted > 0, 'a connection', timeout=5)
        self.assertEqual(listener.accepted, 0)


# A link that downloads page-made bytes under a page-chosen name, and the footer's image.
ADD_DOWNLOAD_LINK = """
document.querySelector('#test-download')?.remove();
const link = document.createElement('a');
link.id = 'test-download';
link.href = URL.createObjectURL(new Blob(['written by the page'], { type: 'text/plain' }));
link.download = 'page-chosen.txt';
link.textContent = 'download me';
link.style.cssText = 'position:fixed;left:20px;top:300px;font-size:40px;z-index:2147483647;background:#fff';
document.body.append(link);
const input = document.createElement('input');
input.id = 'test-input';
input.value = 'editable';
input.style.cssText = 'position:fixed;left:20px;top:400px;width:300px;height:40px;z-index:2147483647';
document.body.append(input);
const image = document.querySelector('.ozric-brand img');
image.scrollIntoView({ block: 'center' });
const place = (element) => {
  const box = element.getBoundingClientRect();
  return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
};
return { link: place(link), image: place(image), input: place(input) };
"""


class ContextMenu(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.window = cls.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]

    def written_files(self) -> list[Path]:
        """Files under the app's home other than the web view's own storage."""
        own = {self.environment.home / name for name in ('data', 'cache', 'run')}
        return [path for path in self.environment.home.rglob('*')
                if path.is_file() and not any(folder in path.parents for folder in own)]

    def test_only_editing_items_and_about_remain_and_nothing_downloads(self):
        places = self.session.execute(ADD_DOWNLOAD_LINK)
        self.addCleanup(self.session.execute, "document.querySelectorAll('#test-download, #test-input')"
                                              ".forEach((element) => element.remove())")
        about_only = open_context_menu(self.environment, self.window, 560, 120)
        close_context_menu(self.environment, self.window)
        for target in ('link', 'image'):
            with self.subTest(target):
                menu = open_context_menu(self.environment, self.window, *places[target])
                self.assertEqual(menu['HEIGHT'], about_only['HEIGHT'], 'the menu holds more than About')
                # Its one item, About, clicked: the dialog opens, and nothing is written.
                choose_about(self.environment, menu['X'] + 30, menu['Y'] + menu['HEIGHT'] // 2)
        editing = open_context_menu(self.environment, self.window, *places['input'])
        close_context_menu(self.environment, self.window)
        self.assertGreater(editing['HEIGHT'], about_only['HEIGHT'] * 3, 'text fields lost their editing items')
        self.assertEqual(self.written_files(), [])


if __name__ == '__main__':
    unittest.main()
