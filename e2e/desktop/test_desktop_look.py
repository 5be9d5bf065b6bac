"""The shell beside its dark page, under Xvfb: the native parts it draws (the language select, the list it opens,
the context menu, the scroll bars) in their dark form while the system's own windows keep the system's look, and
the studio at every window size the shell allows, with overlay and with classic scroll bars, judged by the same rule
as in Chromium (testkit/in-page/layout-faults.js, e2e/browser/window-sizes.test.ts). The widest and narrowest
windows are photographed into build/screenshots, beside Chromium's where those exist."""

import subprocess
import unittest

from context_menu import menu_windows
from screen import colour_count, light_share, luminance, picture, region_colour, row_colours
from shell_test_cases import DesktopTestCase, SavingTestCase
from studio_fixtures import ARC, FLOWER
from testkit.desktop.harness import (IN_MEMORY_SETTINGS, ROOT, AppEnvironment, VirtualDisplay, WebDriverService,
                                     wait_for_paint, wait_until)
from testkit.desktop.services_page import SAVE_OPTIONS
from testkit.desktop.studio_page import box, centre, open_studio, press, wait_for_notice

LAYOUT_FAULTS = (ROOT / 'testkit' / 'in-page' / 'layout-faults.js').read_text().strip().rstrip(';')
WIDTHS = [360, 375, 390, 412, 430, 480, 481, 520, 550, 551, 640, 790, 791, 900, 1024, 1120]
SCREENSHOTS = ROOT / 'build' / 'screenshots'
SELECT_FACE = (0x0c, 0x20, 0x2e)  # the language select's background in the page's style


def distance(a: tuple[int, int, int], b: tuple[int, int, int]) -> int:
    return max(abs(x - y) for x, y in zip(a, b))


def main_window(environment: AppEnvironment) -> str:
    return environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]


class NativePartsInTheDark(SavingTestCase):
    def setUp(self):
        super().setUp()
        # The studio as the shell opened it, in English as the system prefers.
        self.session.set_window_rect(width=1120, height=810)
        self.session.execute('window.scrollTo(0, 0)')
        self.window = main_window(self.environment)
        wait_for_paint(self.environment, self.window)

    def test_the_language_select_shows_the_pages_colours_with_a_light_chevron(self):
        select = box(self.session, '.language-control select')
        # A strip above the text, left of the chevron; WebKitGTK drew a grey button of its own there.
        face = region_colour(self.environment, self.window, select['x'] + 2, select['y'] + 1, select['width'] - 26, 3)
        self.assertLessEqual(distance(face, SELECT_FACE), 3, face)
        chevron = light_share(self.environment, self.window, select['x'] + select['width'] - 20, select['y'], 16,
                              select['height'])
        self.assertGreater(chevron, 0.02)

    def open_popup(self, open_it) -> str:
        """Opens a popup of the view with `open_it` and returns its window once it has settled."""
        seen = []
        open_it()

        def settled():
            popups = menu_windows(self.environment, self.window)
            if len(popups) != 1:
                return None
            seen.append(popups)
            return next(iter(popups)) if seen[-2:] == [popups, popups] else None
        return wait_until(settled, 'the popup')

    def test_the_select_list_and_the_context_menu_open_in_their_dark_form(self):
        select = box(self.session, '.language-control select')
        openers = {
            'select list': lambda: self.environment.xdotool(
                'mousemove', '--window', self.window, str(select['x'] + select['width'] // 2),
                str(select['y'] + select['height'] // 2), 'click', '1'),
            'context menu': lambda: self.environment.xdotool(
                'mousemove', '--window', self.window, '560', '400', 'click', '3'),
        }
        for name, open_it in openers.items():
            with self.subTest(name):
                popup = self.open_popup(open_it)
                try:
                    size = {key: int(value) for key, value in (line.split('=') for line in
                            self.environment.xdotool('getwindowgeometry', '--shell', popup))}
                    colour = region_colour(self.environment, popup, 0, 0, size['WIDTH'], size['HEIGHT'])
                    # Dark on the whole (the selected row's blue included), with light text on it; in the GTK
                    # theme's light variant, white with dark text, the mean is above 0.7.
                    self.assertLess(luminance(colour), 0.5, colour)
                    self.assertGreater(light_share(self.environment, popup, 0, 0, size['WIDTH'], size['HEIGHT']),
                                       0.01)
                finally:
                    self.environment.xdotool('key', 'Escape')
                    wait_until(lambda: not menu_windows(self.environment, self.window), f'the {name} to close')

    def test_the_save_dialog_keeps_the_systems_light_look(self):
        before = self.shell.visible_windows()
        self.session.execute("""
            window.pendingSave = window.studioServices().then(({ save }) => save(arguments[0]));
        """, SAVE_OPTIONS)
        dialog = wait_until(lambda: self.shell.new_window(before), 'the save dialog')
        try:
            size = {key: int(value) for key, value in (line.split('=') for line in
                    self.environment.xdotool('getwindowgeometry', '--shell', dialog))}
            wait_until(lambda: luminance(region_colour(self.environment, dialog, 0, 0, size['WIDTH'],
                                                       size['HEIGHT'])) > 0.6,
                       'the dialog in the light look of the system (Adwaita under Xvfb)')
        finally:
            self.environment.xdotool('windowfocus', '--sync', dialog)
            self.environment.xdotool('key', '--clearmodifiers', 'Escape')
        self.assertIsNone(self.session.execute_async('return await window.pendingSave;'))

    def test_the_overlay_scroll_bar_is_drawn_light_on_the_dark_page(self):
        self.session.set_window_rect(width=800, height=520)
        self.addCleanup(self.session.set_window_rect, width=1120, height=810)
        wait_until(lambda: self.session.execute('return [innerWidth, innerHeight]') == [800, 520], 'a shorter window')

        # The thumb shows while the page moves, at the right edge near the top: a light body with edges darker
        # than the page. The other style, for light pages, has a dark body with edges lighter than the page.
        def thumb() -> list[float] | None:
            self.session.execute('window.scrollBy(0, window.scrollY > 0 ? -40 : 40)')
            row = [luminance(colour) for colour in row_colours(self.environment, self.window, 780, 60, 20)]
            return row if row and max(row) > row[0] + 0.1 else None
        row = wait_until(thumb, 'the scroll bar thumb at the right edge', timeout=20)
        body = [index for index, value in enumerate(row) if value > row[0] + 0.1]
        edges = [row[body[0] - 1], row[body[-1] + 1]]
        self.assertLessEqual(max(edges), row[0], row)


class TooltipBesideTheDialog(DesktopTestCase):
    def test_the_expand_buttons_tooltip_goes_when_the_dialog_it_opened_covers_it(self):
        open_studio(self.session, 'en')
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), str(FLOWER))
        wait_for_notice(self.session, '1 image added.')
        window = main_window(self.environment)
        x, y = centre(self.session, '.preview-expand')
        self.environment.xdotool('mousemove', '--window', window, str(x - 40), str(y - 40))
        self.environment.xdotool('mousemove', '--window', window, str(x), str(y))
        wait_until(lambda: menu_windows(self.environment, window), 'the tooltip "Expand preview"')
        # Pressed as an assistive technology (or WebDriver) presses it: the pointer rests, nothing moves it.
        self.session.call('POST', f"/element/{self.session.find('.preview-expand')}/click", {})
        wait_until(lambda: self.session.execute("return document.querySelector('dialog.preview[open]') !== null"),
                   'the preview dialog')
        wait_until(lambda: not menu_windows(self.environment, window), 'the tooltip to go', timeout=10)


class NarrowestWindow(unittest.TestCase):
    """The studio with results at every width the shell allows, in English and German."""

    def check_every_width(self, scroll_bars: str):
        with VirtualDisplay() as display:
            environment = AppEnvironment(display, **IN_MEMORY_SETTINGS)
            if scroll_bars == 'classic':
                # As on a desktop that turned overlay scroll bars off: the bar takes 21 pixels of the page's width.
                settings = environment.home / '.config' / 'gtk-3.0' / 'settings.ini'
                settings.parent.mkdir(parents=True)
                settings.write_text('[Settings]\ngtk-overlay-scrolling=false\n')
            try:
                with WebDriverService(environment) as service:
                    session = service.launch_app()
                    try:
                        faults = self.faults_at_every_width(environment, session, scroll_bars)
                    finally:
                        session.delete()
            finally:
                environment.remove()
        clean = {'sideways': 0, 'overlapping': [], 'cut': []}
        self.assertEqual(faults, {key: clean for key in faults})

    def faults_at_every_width(self, environment: AppEnvironment, session, scroll_bars: str) -> dict:
        window = main_window(environment)
        open_studio(session, 'en')
        session.send_keys(session.find('.drop-zone input[type=file]'), f'{FLOWER}\n{ARC}')
        wait_for_notice(session, '2 images added.')
        press(session, '.primary', 'Convert')
        wait_for_notice(session, 'Converted 2 of 2 images.')
        faults = {}
        for language in ('en', 'de'):
            session.execute("""
                const select = document.querySelector('.language-control select');
                select.value = arguments[0];
                select.dispatchEvent(new Event('change', { bubbles: true }));
            """, language)
            for width in WIDTHS:
                height = 810 if width == 1120 else 520
                session.set_window_rect(width=width, height=height)
                wait_until(lambda: session.execute('return [innerWidth, innerHeight]') == [width, height],
                           f'a window of {width} by {height}')
                faults[f'{language} {width}'] = session.execute(f'return ({LAYOUT_FAULTS})()')
                if scroll_bars == 'classic' and width == 1120:
                    self.assert_dark_classic_scroll_bar(environment, session, window)
                if width in (360, 1120):
                    self.photograph(environment, session, window, f'shell-{scroll_bars}-{language}-{width}',
                                    f'chromium-{language}-{width}')
        return faults

    def assert_dark_classic_scroll_bar(self, environment: AppEnvironment, session, window: str):
        """The bar beside the page, its track and thumb, is dark (the light form's track is near white)."""
        page_width = session.execute('return document.documentElement.clientWidth')
        self.assertLess(page_width, 1120, 'no classic scroll bar beside the page')
        for y in (100, 400, 700):
            bar = row_colours(environment, window, page_width, y, 1120 - page_width)
            self.assertLess(max(luminance(colour) for colour in bar), 0.35, bar)

    def photograph(self, environment: AppEnvironment, session, window: str, name: str, chromium: str):
        """The top of the page and its queue, each beside Chromium's picture of the same when there is one."""
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        for part, scroll in [('top', 'window.scrollTo(0, 0)'),
                             ('queue', "document.querySelector('.queue').scrollIntoView()")]:
            session.execute(scroll)
            # A window just made larger shows its new part once the engine has painted it.
            width, height = session.execute('return [innerWidth, innerHeight]')
            wait_until(lambda: colour_count(environment, window, 0, height * 3 // 4, width, height // 4) > 1,
                       'the page painted to the bottom of the window')
            shot = SCREENSHOTS / f'{name}-{part}.png'
            picture(environment, window, shot)
            beside = SCREENSHOTS / f'{chromium}-{part}.png'
            if beside.exists():
                subprocess.run(['/usr/bin/convert', str(shot), str(beside), '-background', '#808080', '+append',
                                str(SCREENSHOTS / f'side-by-side-{name}-{part}.png')], check=True, timeout=60)
        session.execute('window.scrollTo(0, 0)')

    def test_overlay_scroll_bars(self):
        self.check_every_width('overlay')

    def test_classic_scroll_bars(self):
        self.check_every_width('classic')


if __name__ == '__main__':
    unittest.main()
