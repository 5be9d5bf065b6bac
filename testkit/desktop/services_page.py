"""Drives the native services from the studio's page in the shell (build/tessmora-webdriver), loading the studio's
own page-side modules `save` and `writeFile` as its first save does, and answers the real GTK save dialog with
xdotool. Used by the desktop tests and the write benchmark."""

import re
import subprocess
from pathlib import Path

from testkit.desktop.harness import DIST, WEBDRIVER_APP, AppEnvironment, WebDriverService, wait_until
from testkit.desktop.webdriver import Session

# The same bytes on both sides: byte i of a test file is (i * 2654435761 mod 2^32) >> 24.
PATTERN_JS = 'Uint8Array.from({ length: args[0] }, (_, i) => Math.imul(i, 2654435761) >>> 24)'


def pattern_bytes(size: int) -> bytes:
    return bytes(((i * 2654435761) & 0xFFFFFFFF) >> 24 for i in range(size))


SAVE_OPTIONS = {'defaultPath': 'tessmora-images.zip', 'filters': [{'name': 'ZIP', 'extensions': ['zip']}]}


def service_modules(front_end: Path) -> list[str]:
    """The page-side modules of the save dialog and the write-file service in a built front-end folder (content-tagged
    scripts under assets/), as the page addresses them."""
    found = []
    for module in ['save-dialog', 'write-file']:
        files = [path.name for path in (front_end / 'assets').glob('*.js') if re.fullmatch(module + r'-[\w-]{8}\.js', path.name)]
        assert len(files) == 1, f'{module} in {front_end}: {files}'
        found.append('./assets/' + files[0])
    return found


# window.studioServices() loads the two modules, as the first save of the studio does, and hands out their functions.
LOAD_SERVICES = """
const [dialog, files] = arguments;
window.studioServices = async () => {
  const [{ save }, { writeFile }] = await Promise.all([import(dialog), import(files)]);
  return { save, writeFile };
};
"""


class ShellPage:
    """One launch of the shell (or `session`, a session with a shell started otherwise): sends commands from its
    page and answers its save dialogs."""

    def __init__(self, service: WebDriverService, environment: AppEnvironment, session: Session | None = None):
        self.session = session or service.launch_app(WEBDRIVER_APP)
        self.environment = environment
        self.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')
        self.session.execute(LOAD_SERVICES, *service_modules(DIST))

    def close(self):
        self.session.delete()

    def invoke(self, command: str, payload_js: str, headers: dict | None = None, *args):
        """Sends one command; returns {'value': reply} or {'error': rejection text}."""
        return self.session.execute_async(f"""
            const payload = {payload_js};
            return window.__TESSMORA_IPC__.invoke({command!r}, payload, args[args.length - 1]).then(
              (value) => ({{ value: value === undefined ? '<nothing>' : value }}),
              (error) => ({{ error: error.message }}));
        """, *args, headers or {})

    def write_file(self, path: str, size: int):
        """Writes `size` pattern bytes to `path` with the page-side writeFile."""
        return self.session.execute_async(f"""
            const bytes = {PATTERN_JS};
            const {{ writeFile }} = await window.studioServices();
            return writeFile(args[1], bytes).then(
              (value) => ({{ value: value === undefined ? '<nothing>' : value }}),
              (error) => ({{ error: error.message }}));
        """, size, path)

    def save(self, answer: str | None, options: dict = SAVE_OPTIONS, confirm_replace: bool = False):
        """Opens the save dialog with the page-side save and answers it: with None it cancels; otherwise it types
        `answer` (unless empty, which keeps the suggested name) and confirms."""
        return self.answer_save_dialog("""
            window.pendingSave = window.studioServices().then(({ save }) => save(arguments[0])).then(
              (value) => ({ value }), (error) => ({ error: error.message }));
        """, [options], answer, confirm_replace)

    def answer_save_dialog(self, opening_script: str, args: list, answer: str | None, confirm_replace: bool = False,
                           folder_before_suggestion: str | None = None):
        """Runs `opening_script`, which must open a save dialog and leave the outcome's promise in
        window.pendingSave, answers the dialog as `save` does and returns what the promise resolves to. With
        `folder_before_suggestion` (and an empty `answer`) the folder is typed in front of the suggested name, so
        the file lands there under the name that the dialog suggested."""
        self.open_and_answer_save_dialog(opening_script, args, answer, confirm_replace, folder_before_suggestion)
        return self.session.execute_async('return await window.pendingSave;')

    def open_and_answer_save_dialog(self, opening_script: str, args: list, answer: str | None,
                                    confirm_replace: bool = False, folder_before_suggestion: str | None = None):
        """As `answer_save_dialog`, without waiting for the outcome."""
        before = self.visible_windows()
        self.session.execute(opening_script, *args)
        dialog = wait_until(lambda: self.new_window(before), 'the save dialog')
        self.environment.xdotool('windowfocus', '--sync', dialog)
        if answer is None:
            self.environment.xdotool('key', '--clearmodifiers', 'Escape')
        else:
            if answer:
                self.environment.xdotool('key', '--clearmodifiers', 'ctrl+a')
                self.environment.xdotool('type', '--clearmodifiers', '--delay', '5', answer)
            elif folder_before_suggestion:
                self.environment.xdotool('key', '--clearmodifiers', 'Home')
                self.environment.xdotool('type', '--clearmodifiers', '--delay', '5', folder_before_suggestion.rstrip('/') + '/')
            before = self.visible_windows()
            self.environment.xdotool('key', '--clearmodifiers', 'Return')
            if confirm_replace:
                # GTK asks before replacing an existing file; its default answer is to replace.
                question = wait_until(lambda: self.new_window(before), 'the replace question')
                self.environment.xdotool('windowfocus', '--sync', question)
                self.environment.xdotool('key', '--clearmodifiers', 'Return')

    def visible_windows(self) -> set[str]:
        try:
            return set(self.environment.xdotool('search', '--onlyvisible', '--name', ''))
        except subprocess.CalledProcessError:  # xdotool reports finding nothing as a failure
            return set()

    def new_window(self, before: set[str]) -> str | None:
        """A window with an area that appeared since `before` was taken, if any."""
        fresh = [window for window in self.visible_windows() - before if self.has_size(window)]
        return fresh[0] if fresh else None

    def has_size(self, window: str) -> bool:
        try:
            geometry = dict(line.split('=') for line in self.environment.xdotool('getwindowgeometry', '--shell', window))
        except subprocess.CalledProcessError:  # gone again since it was listed
            return False
        return int(geometry['WIDTH']) > 1 and int(geometry['HEIGHT']) > 1
