"""The shell under a hostile page: requests that a page may send to the ipc: scheme without the launch key, or
with it through the bridge, must be refused without harm, and the key must stay out of reach of page scripts.
build/tessmora-test-pages under Xvfb; save dialogs are the real GTK ones, answered with xdotool."""

import unittest

from shell_test_cases import SavingTestCase
from testkit.desktop.harness import wait_until
from testkit.desktop.services_page import SAVE_OPTIONS, pattern_bytes

# Sends one request straight to the ipc: scheme, as any script of any page could; reports status and text, or
# the rejection of fetch.
RAW_REQUEST = """
    const [address, body, headers] = args;
    const bodies = {
      bytes: () => new Uint8Array([1, 2, 3, 4]),
      blob: () => new Blob([new Uint8Array(4)]),
      typedBlob: () => new Blob(['{}'], { type: 'application/json' }),
      formData: () => { const form = new FormData(); form.append('a', new Blob([new Uint8Array(4)])); return form; },
      params: () => new URLSearchParams('a=1'),
      stream: () => new ReadableStream({ start(controller) { controller.enqueue(new Uint8Array(4)); controller.close(); } }),
      large: () => new Uint8Array(170 * 1024 * 1024),
    };
    const options = { method: 'POST', body: bodies[body](), headers };
    if (body === 'stream') options.duplex = 'half';
    try {
      const response = await fetch(address, options);
      return { status: response.status, text: await response.text() };
    } catch (error) {
      return { rejected: String(error) };
    }
"""

WRITE_THROUGH_BRIDGE = """
    const [path, size] = args;
    return window.__TESSMORA_IPC__.invoke('fs/write-file', new Uint8Array(size),
                                          { path: encodeURIComponent(path), options: 'undefined' }).then(
      () => ({ value: '<nothing>' }), (error) => ({ error: error.message }));
"""


class LargeBodies(SavingTestCase):
    """Sends bodies of 160 MiB and more, which WebKit copies between its processes before the shell sees them: on a
    busy machine that outlasts WebDriver's usual 30 seconds for a script."""

    @classmethod
    def launch(cls):
        session = super().launch()
        session.call('POST', '/timeouts', {'script': 600_000})
        return session


class KeylessRequests(LargeBodies):
    def raw(self, body: str, headers: dict | None = None, address: str = 'ipc://localhost/x') -> dict:
        return self.shell.session.execute_async(RAW_REQUEST, address, body, headers or {})

    def test_bodies_webkit_cannot_hand_over_are_refused_without_a_crash(self):
        for body in ['bytes', 'blob', 'typedBlob', 'formData', 'params', 'stream']:
            for command in ['x', 'fs/write-file', 'dialog/save']:
                with self.subTest(body=body, command=command):
                    outcome = self.raw(body, address=f'ipc://localhost/{command}')
                    # WebKit itself may refuse to send a stream; what the shell answers is a refusal.
                    if 'rejected' not in outcome:
                        self.assertEqual(outcome, {'status': 400, 'text': 'refused: no launch key'})
        self.assert_shell_alive()

    def test_a_keyless_body_larger_than_any_command_is_refused(self):
        self.assertEqual(self.raw('large'), {'status': 400, 'text': 'refused: no launch key'})
        self.assert_shell_alive()


class OversizedBodies(LargeBodies):
    def test_a_keyed_write_above_the_limit_is_refused_unread_and_writes_nothing(self):
        target = self.folder / 'large.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        outcome = self.shell.session.execute_async(WRITE_THROUGH_BRIDGE, str(target), 170 * 1024 * 1024)
        self.assertEqual(outcome, {'error': 'refused: a body of 178257920 bytes is more than fs/write-file carries'})
        self.assertFalse(target.exists())
        # The largest archive the studio can make, 160 MiB of results, still goes through.
        size = 160 * 1024 * 1024 + 64 * 1024
        self.assertEqual(self.shell.session.execute_async(WRITE_THROUGH_BRIDGE, str(target), size),
                         {'value': '<nothing>'})
        self.assertEqual(target.stat().st_size, size)


# An attacker's getter on Object.prototype sees every object whose own property is missing; it records what such
# objects carry.
PROTOTYPE_SPY = """
    const [name, path] = args;
    const seen = [];
    const key = name === 'iterator' ? Symbol.iterator : name;
    Object.defineProperty(Object.prototype, key, {
      configurable: true,
      get() { try { seen.push(JSON.stringify(this)); } catch { seen.push('<unreadable>'); } return undefined; },
    });
    try {
      await window.__TESSMORA_IPC__.invoke('fs/write-file', new Uint8Array(1),
                                           { path: encodeURIComponent(path), options: 'undefined' }).catch(() => {});
    } finally {
      delete Object.prototype[key];
    }
    return seen.filter((text) => text.toLowerCase().includes('tessmora-ipc-key'));
"""


class LaunchKeyStaysHidden(SavingTestCase):
    def test_prototype_getters_never_see_the_key(self):
        for name in ['signal', 'headers', 'body', 'iterator', 'duplex', 'priority']:
            with self.subTest(name):
                leaked = self.shell.session.execute_async(PROTOTYPE_SPY, name, str(self.folder / 'x.zip'))
                self.assertEqual(leaked, [])

    def test_replaced_globals_after_start_do_not_change_what_the_bridge_sends(self):
        target = self.folder / 'bytes.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        outcome = self.shell.session.execute_async("""
            const [path] = args;
            const saved = { fetch: window.fetch, stringify: JSON.stringify, hasInstance: Uint8Array[Symbol.hasInstance] };
            const seen = [];
            window.fetch = (...call) => { seen.push(call); return saved.fetch(...call); };
            JSON.stringify = (value) => { seen.push(value); return saved.stringify(value); };
            // Claims that a Blob is a Uint8Array, so that a Blob would be sent as the body.
            Object.defineProperty(Uint8Array, Symbol.hasInstance, { configurable: true, value: () => true });
            try {
              const reply = await window.__TESSMORA_IPC__.invoke('fs/write-file', new Blob([new Uint8Array(9)]),
                { path: encodeURIComponent(path), options: 'undefined' }).then(
                () => ({ value: '<nothing>' }), (error) => ({ error: error.message }));
              return { reply, seen: seen.length };
            } finally {
              window.fetch = saved.fetch;
              JSON.stringify = saved.stringify;
              delete Uint8Array[Symbol.hasInstance];
            }
        """, str(target))
        # The Blob is no bytes, so it travels as JSON arguments; write-file takes them as the file's bytes.
        self.assertEqual(outcome, {'reply': {'value': '<nothing>'}, 'seen': 0})
        self.assertEqual(target.read_bytes(), b'{}')


class PathTricksOnWriteFile(SavingTestCase):
    def test_a_write_reaches_only_the_chosen_file_or_nothing(self):
        (self.folder / 'sub').mkdir()
        target = self.folder / 'out.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        folder, name = str(self.folder), target.name
        # Ways to name the chosen file itself: the write may land there.
        same_file = [f'{folder}/./{name}', f'{folder}//{name}', f'{folder}/sub/../{name}', f'file://{target}',
                     f'file://localhost{target}', f'FILE://{target}', f'/proc/self/root{target}']
        # Ways to name something else: each must be refused and write nothing.
        other_files = [f'{target}\0.txt', f'{folder}/OUT.ZIP', f'{target}/', f'{target}/x', f'{folder}/sub/{name}',
                       f'{folder}/%2E/{name}', f'file://elsewhere{target}', f'file:{target}%00', f'{target}.',
                       f'{folder}/sub/..%2F{name}', '..', f'{folder}/..', f'{folder}']
        for size, path in enumerate(same_file, start=1):
            with self.subTest(path):
                self.assertEqual(self.shell.write_file(path, size), {'value': '<nothing>'})
                self.assertEqual(target.read_bytes(), pattern_bytes(size))
        for path in other_files:
            with self.subTest(path):
                outcome = self.shell.write_file(path, 64)
                self.assertIn('error', outcome)
        # Percent-encoded twice: the shell decodes once, so "%2F" stays part of a name that was never chosen.
        doubly = self.shell.session.execute_async(WRITE_ENCODED_TWICE, str(target))
        self.assertIn('error', doubly)
        self.assertEqual(sorted(path.name for path in self.folder.iterdir()), ['out.zip', 'sub'])
        self.assertEqual(list((self.folder / 'sub').iterdir()), [])
        self.assertEqual(target.read_bytes(), pattern_bytes(len(same_file)))


WRITE_ENCODED_TWICE = """
    return window.__TESSMORA_IPC__.invoke('fs/write-file', new Uint8Array(8),
                                          { path: encodeURIComponent(encodeURIComponent(args[0])), options: 'undefined' })
      .then(() => ({ value: '<nothing>' }), (error) => ({ error: error.message }));
"""


OPEN_SAVES = """
    window.settled = [];
    window.saves = Array.from({ length: arguments[0] }, () => window.studioServices()
      .then(({ save }) => save(arguments[1]))
      .then((value) => ({ value }), (error) => ({ error: error.message }))
      .then((outcome) => { window.settled.push(outcome); return outcome; }));
"""


class OneSaveDialogAtATime(SavingTestCase):
    def test_a_second_request_fails_at_once_and_assets_are_served_while_a_dialog_waits(self):
        before = self.shell.visible_windows()
        self.shell.session.execute(OPEN_SAVES, 14, SAVE_OPTIONS)
        settled = wait_until(lambda: self.settled(13), 'thirteen save requests to fail')
        self.assertEqual(settled, [{'error': 'save: a save dialog is already open for this window'}] * 13)
        dialog = wait_until(lambda: self.shell.new_window(before), 'the save dialog')
        self.assertEqual(len([window for window in self.shell.visible_windows() - before
                              if self.shell.has_size(window)]), 1)
        statuses = self.shell.session.execute_async("""
            return Promise.all(Array.from({ length: 24 }, async (_, i) =>
              (await fetch('/index.html?' + i, { cache: 'no-store' })).status));
        """)
        self.assertEqual(statuses, [200] * 24)
        self.shell.environment.xdotool('windowfocus', '--sync', dialog)
        self.shell.environment.xdotool('key', '--clearmodifiers', 'Escape')
        self.assertEqual(wait_until(lambda: self.settled(14), 'the dialog to close')[13], {'value': None})
        # The window may ask again once its dialog has closed.
        target = self.folder / 'after.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})

    def settled(self, count: int):
        outcomes = self.shell.session.execute('return window.settled')
        return outcomes if len(outcomes) >= count else None


if __name__ == '__main__':
    unittest.main()
