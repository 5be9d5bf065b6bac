"""The shell's native dialogs under Xvfb, answered with xdotool: where the save dialog opens (the user's Pictures
folder, then the folder used last in the run, which the shell keeps), and what the save dialog and the file picker
say in their title bars: the action, in the studio's language as its page declares it, and in the system's when the
page says anything else; and where the keyboard focus is, ringed, once a run or a save dialog is over."""

import unittest

from shell_test_cases import SavingTestCase
from studio_fixtures import FLOWER, open_file_picker
from testkit.desktop.harness import (IN_MEMORY_SETTINGS, AppEnvironment, VirtualDisplay, prepared_with_webdriver,
                                     running_app, visible_windows, wait_until)
from testkit.desktop.services_page import SAVE_OPTIONS
from testkit.desktop.studio_page import centre, open_studio, press, wait_for_notice

IMAGE_OPTIONS = {'defaultPath': 'photo-tessmora.webp', 'filters': [{'name': 'WEBP', 'extensions': ['webp']}]}
CHOOSE_LANGUAGE = """
const select = document.querySelector('.language-control select');
select.value = arguments[0];
select.dispatchEvent(new Event('change', { bubbles: true }));
"""


class SaveDialogFolder(SavingTestCase):
    """A home whose Pictures folder is "Bilder", as the desktop's user folders name it."""

    @classmethod
    def launch(cls):
        cls.pictures = cls.environment.home / 'Bilder'
        cls.pictures.mkdir()
        settings = cls.environment.home / '.config' / 'user-dirs.dirs'
        settings.parent.mkdir(exist_ok=True)
        settings.write_text('XDG_PICTURES_DIR="$HOME/Bilder"\n')
        return super().launch()

    def test_the_first_save_opens_in_pictures_and_every_later_one_in_the_folder_used_last(self):
        # Return keeps the suggested name, so the path tells which folder the dialog opened in.
        self.assertEqual(self.shell.save(''), {'value': str(self.pictures / 'tessmora-images.zip')})
        elsewhere = self.folder / 'elsewhere.zip'
        self.assertEqual(self.shell.save(str(elsewhere)), {'value': str(elsewhere)})
        self.assertEqual(self.shell.save(None), {'value': None})
        self.assertEqual(self.shell.save(''), {'value': str(self.folder / 'tessmora-images.zip')})


class SaveDialogTitles(SavingTestCase):
    def title_of_save_dialog(self, options: dict) -> str:
        """Opens the save dialog with `options`, reads its title and dismisses it."""
        before = self.shell.visible_windows()
        self.session.execute('window.pendingSave = window.studioServices().then(({ save }) => save(arguments[0]));',
                             options)
        dialog = wait_until(lambda: self.shell.new_window(before), 'the save dialog')
        try:
            return ' '.join(self.environment.xdotool('getwindowname', dialog))
        finally:
            self.environment.xdotool('windowfocus', '--sync', dialog)
            self.environment.xdotool('key', '--clearmodifiers', 'Escape')
            self.assertIsNone(self.session.execute_async('return await window.pendingSave;'))

    def test_the_save_dialog_names_what_is_saved_in_the_studios_language(self):
        for language, archive, image in [('de', 'ZIP-Archiv speichern', 'Bild speichern'),
                                         ('en', 'Save ZIP archive', 'Save image')]:
            with self.subTest(language):
                self.session.execute(CHOOSE_LANGUAGE, language)
                self.assertEqual(self.title_of_save_dialog(SAVE_OPTIONS), archive)
                self.assertEqual(self.title_of_save_dialog(IMAGE_OPTIONS), image)

    def test_what_else_the_page_says_leaves_the_title_in_the_systems_language(self):
        # The system here prefers no language, which is English. The page's scripts cannot make the shell read
        # what the document does not say: the shell reads it in a script world of its own.
        self.addCleanup(self.session.execute, "document.documentElement.lang = 'en'")
        for said, script in [
            ('French', "document.documentElement.lang = 'fr'"),
            ('German with a region', "document.documentElement.lang = 'de-AT'"),
            ('nothing', "document.documentElement.removeAttribute('lang')"),
            ('German through a getter of its own',
             "document.documentElement.lang = 'en';"
             "Object.defineProperty(document.documentElement, 'lang', { get: () => 'de', configurable: true })"),
        ]:
            with self.subTest(said):
                self.session.execute(script)
                self.assertEqual(self.title_of_save_dialog(IMAGE_OPTIONS), 'Save image')


class FocusAfterwards(SavingTestCase):
    """The control pressed keeps the keyboard focus through its operation, and shows the focus ring afterwards."""

    RING = '2px solid rgb(0, 198, 255)'
    FOCUS_RING = """
        const focused = document.activeElement;
        const style = getComputedStyle(focused);
        const name = focused.getAttribute('aria-label') ?? focused.textContent.trim();
        return [name, `${style.outlineWidth} ${style.outlineStyle} ${style.outlineColor}`];
    """

    def setUp(self):
        super().setUp()
        open_studio(self.session, 'en')
        self.window = self.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), str(FLOWER))
        wait_for_notice(self.session, '1 image added.')

    def press_from_the_keyboard(self, selector: str):
        self.session.execute('document.querySelector(arguments[0]).focus()', selector)
        self.environment.xdotool('windowfocus', '--sync', self.window)
        self.environment.xdotool('key', '--clearmodifiers', 'Return')

    def test_the_convert_button_has_the_focus_and_its_ring_after_a_run_started_from_the_keyboard(self):
        self.press_from_the_keyboard('.primary')
        wait_for_notice(self.session, 'Converted 1 of 1 image.')
        wait_until(lambda: self.session.execute(self.FOCUS_RING) == ['Convert 1 image', self.RING],
                   'the ring on the convert button')

    def test_the_save_button_has_the_focus_and_its_ring_after_the_save_dialog_closes(self):
        press(self.session, '.primary', 'Convert')
        wait_for_notice(self.session, 'Converted 1 of 1 image.')
        for name, press_it in [
            ('keyboard', lambda: self.press_from_the_keyboard('.secondary')),
            ('pointer', lambda: self.environment.xdotool('mousemove', '--window', self.window,
                                                         *map(str, centre(self.session, '.secondary')), 'click', '1')),
        ]:
            with self.subTest(name):
                before = self.shell.visible_windows()
                press_it()
                dialog = wait_until(lambda: self.shell.new_window(before), 'the save dialog')
                self.environment.xdotool('windowfocus', '--sync', dialog)
                self.environment.xdotool('key', '--clearmodifiers', 'Escape')
                wait_until(lambda: self.session.execute(self.FOCUS_RING) == ['Download WebP', self.RING],
                           'the ring on the format download button')
                self.session.execute('document.activeElement.blur()')


class FilePickerTitle(unittest.TestCase):
    def test_the_file_picker_names_its_action_in_the_studios_language(self):
        # WebDriver keeps the picker from opening, so the program a user runs is started on the data folder where a
        # WebDriver session left the studio's language, and driven with the pointer and keys.
        for language, title in [('de', 'Bilder auswählen'), ('en', 'Choose images')]:
            with self.subTest(language), VirtualDisplay() as display:
                environment = AppEnvironment(display, **IN_MEMORY_SETTINGS)
                try:
                    def studio_in(session) -> list[int]:
                        open_studio(session, language)
                        return centre(session, '.drop-button')
                    button = prepared_with_webdriver(environment, studio_in)
                    with running_app(environment) as window:
                        open_file_picker(environment, window, button, title)
                        environment.xdotool('key', '--clearmodifiers', 'Escape')
                        wait_until(lambda: not visible_windows(environment, '--name', f'^{title}$'),
                                   'the file picker to close')
                finally:
                    environment.remove()


if __name__ == '__main__':
    unittest.main()
