"""Zoom and pan in the studio's preview dialog inside the desktop shell (build/tessmora-webdriver under Xvfb), with
real input: xdotool presses the keys, clicks the buttons, turns the wheel and drags, through GTK into the web view.
Original and result must show the same region, at one image pixel per device pixel at 100 %."""

import base64
import subprocess
import unittest

from shell_test_cases import DesktopTestCase
from studio_fixtures import FLOWER, FLOWER_SIZE
from testkit.desktop.harness import wait_until
from testkit.desktop.studio_page import NOTICE, open_studio, press

IMAGEMAGICK = '/usr/bin/convert'

LEVEL = "return document.querySelector('.zoom-level')?.textContent ?? null;"
ANNOUNCED = "return document.querySelector('dialog [aria-live=polite]')?.textContent ?? null;"

# What each figure of the dialog shows: device pixels per pixel of its image, the point of the picture (0 to 1) at
# its box's centre, how its image is drawn, and the inside of its box and its image's rectangle in CSS pixels.
FIGURES = """
return Array.from(document.querySelectorAll('dialog .preview-image'), (box) => {
  const image = box.querySelector('img');
  const shown = image.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  const style = getComputedStyle(image);
  return {
    pixelScale: [shown.width * devicePixelRatio / image.naturalWidth, shown.height * devicePixelRatio / image.naturalHeight],
    centre: [(outer.left + outer.width / 2 - shown.left) / shown.width, (outer.top + outer.height / 2 - shown.top) / shown.height],
    transformed: style.transform !== 'none',
    rendering: style.imageRendering,
    box: [outer.left + box.clientLeft, outer.top + box.clientTop, box.clientWidth, box.clientHeight],
    shown: [shown.left, shown.top, shown.width, shown.height],
  };
});
"""

# The middle of the element that matches the selector (and holds the text), in CSS pixels of the page.
MIDDLE_OF = """
const [selector, text] = arguments;
const element = Array.from(document.querySelectorAll(selector)).find((candidate) => candidate.textContent.includes(text));
const bounds = element.getBoundingClientRect();
return [Math.round(bounds.left + bounds.width / 2), Math.round(bounds.top + bounds.height / 2)];
"""


class PreviewZoomCase(DesktopTestCase):
    """One launch of the shell and what its tests do in the studio's preview dialog."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.window = cls.environment.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tessmora$')[0]

    def open_studio(self, language: str):
        open_studio(self.session, language)
        # Keys go to the window with the input focus; no window manager gives it.
        self.environment.xdotool('windowfocus', '--sync', self.window)

    def wait_for(self, script: str, expected, what: str):
        wait_until(lambda: self.session.execute(script) == expected, f'{what} to be {expected!r}', timeout=120)

    def press(self, selector: str, text: str = ''):
        press(self.session, selector, text)

    def open_dialog_on_png_result(self, added: str, converted: str, expand: str):
        self.session.send_keys(self.session.find('.drop-zone input[type=file]'), str(FLOWER))
        self.wait_for(NOTICE, added, 'the notice')
        self.press('.format-option', 'PNG')
        self.press('.primary')
        self.wait_for(NOTICE, converted, 'the notice')
        self.press(f'button[aria-label="{expand}"]')
        wait_until(lambda: self.session.execute(LEVEL), 'the dialog to lay out its original')

    def key(self, *keys: str):
        self.environment.xdotool('key', '--clearmodifiers', *keys)

    def click(self, selector: str, text: str = ''):
        x, y = self.session.execute(MIDDLE_OF, selector, text)
        self.environment.xdotool('mousemove', '--sync', str(x), str(y), 'click', '1')

    def drag(self, figure: dict, dx: int, dy: int):
        left, top, width, height = figure['box']
        x, y = round(left + width / 2), round(top + height / 2)
        self.environment.xdotool('mousemove', '--sync', str(x), str(y), 'mousedown', '1')
        for step in range(1, 5):
            self.environment.xdotool('mousemove', '--sync', str(x + dx * step // 4), str(y + dy * step // 4))
        self.environment.xdotool('mouseup', '1')

    def figures(self) -> list[dict]:
        return self.session.execute(FIGURES)

    def off_centre(self, figures: list[dict], centre: tuple[float, float]) -> float:
        """How far, in device pixels, the farthest figure's box centre lies from the point `centre` of the picture."""
        ratio = self.session.execute('return devicePixelRatio;')
        return max(abs(figure['centre'][axis] - centre[axis]) * figure['shown'][2 + axis] * ratio
                   for figure in figures for axis in (0, 1))

    def assert_same_region(self, centre: tuple[float, float]):
        """Every figure comes to show `centre` of the picture at its box's centre, within half a device pixel (each
        picture starts on a whole device pixel). Input from xdotool reaches the page after xdotool returns."""
        try:
            wait_until(lambda: self.off_centre(self.figures(), centre) <= 0.501, f'the figures to centre {centre}',
                       timeout=10)
        except TimeoutError:
            self.fail(f'the figures do not centre {centre}: {self.figures()}')

    def assert_pixel_scale(self, figures: list[dict], scale: float):
        for figure in figures:
            self.assertAlmostEqual(figure['pixelScale'][0], scale, places=3)
            self.assertAlmostEqual(figure['pixelScale'][1], scale, places=3)

    def assert_fit(self):
        for figure in self.figures():
            self.assertEqual((figure['transformed'], figure['centre']), (False, [0.5, 0.5]))

    def screen_pixels(self) -> tuple[int, bytes]:
        """The web view's pixels as WebDriver photographs them once drawing has settled (two photographs alike):
        width and RGB rows."""
        photos = [b'']

        def settled():
            photos.append(base64.b64decode(self.session.call('GET', '/screenshot')))
            return photos[-1] == photos[-2]

        wait_until(settled, 'the web view to finish drawing')
        png = photos[-1]
        width = int.from_bytes(png[16:20], 'big')  # in the PNG header, after the signature and the chunk's type
        rgb = subprocess.run([IMAGEMAGICK, 'png:-', '-depth', '8', 'rgb:-'], input=png, capture_output=True,
                             check=True, timeout=60).stdout
        return width, rgb

    def differing_share(self, original: dict, result: dict, shift: int) -> float:
        """The share of places, every 5 pixels over the boxes, where the result's pixel `shift` device pixels to the
        right differs from the original's by more than 2 in a channel."""
        width, rgb = self.screen_pixels()
        ratio = self.session.execute('return devicePixelRatio;')

        def pixel(x: float, y: float) -> bytes:
            index = (int(y * ratio) * width + int(x * ratio)) * 3
            return rgb[index:index + 3]

        left, top, box_width, box_height = original['box']
        result_left, result_top = result['box'][:2]
        samples = differing = 0
        for y in range(2, int(box_height) - 2, 5):
            for x in range(2, int(box_width) - 2, 5):
                a = pixel(left + x, top + y)
                b = pixel(result_left + x + shift / ratio, result_top + y)
                differing += any(abs(p - q) > 2 for p, q in zip(a, b))
                samples += 1
        return differing / samples

    def zoom_to_actual_pixels_by_key(self) -> tuple[dict, dict]:
        """Presses 1 in the open dialog and checks that both figures show the same pixels of the picture's centre,
        one image pixel per device pixel, drawn as squares; returns the two figures."""
        self.environment.xdotool('mousemove', '--sync', *map(str, self.session.execute(MIDDLE_OF, '#preview-title', '')))
        self.key('1')
        self.wait_for(LEVEL, '100%', 'the level')
        original, result = self.figures()
        self.assert_pixel_scale([original, result], 1)
        self.assertLessEqual(self.off_centre([original, result], (0.5, 0.5)), 0.501)
        self.assertEqual({original['rendering'], result['rendering']}, {'pixelated'})
        # The two boxes show the very same pixels, and would not one device pixel apart.
        self.assertEqual(self.differing_share(original, result, 0), 0)
        self.assertGreater(self.differing_share(original, result, 1), 0.05)
        self.assertEqual(self.session.execute(ANNOUNCED), 'Zoom 100%')
        return original, result


class PreviewZoomInTheShell(PreviewZoomCase):
    def test_actual_pixels_by_key_and_button_then_pan_wheel_and_fit(self):
        self.open_studio('en')
        self.open_dialog_on_png_result('1 image added.', 'Converted 1 of 1 image.', 'Expand preview')
        fit_level = self.session.execute(LEVEL)
        self.assert_fit()
        original, result = self.zoom_to_actual_pixels_by_key()

        self.click('button[aria-label="Zoom in"]')
        self.wait_for(LEVEL, '200%', 'the level')
        self.assert_pixel_scale(self.figures(), 2)
        shown_width, shown_height = FLOWER_SIZE[0] * 2, FLOWER_SIZE[1] * 2

        self.drag(original, -120, -80)
        self.assert_same_region((0.5 + 120 / shown_width, 0.5 + 80 / shown_height))
        self.drag(result, 40, 20)
        panned = (0.5 + 80 / shown_width, 0.5 + 60 / shown_height)
        self.assert_same_region(panned)

        self.session.execute("document.querySelectorAll('.preview-image')[1].focus();")
        self.key('Left', 'Up')
        step = (result['box'][2] / 8, result['box'][3] / 8)
        self.assert_same_region((panned[0] - step[0] / shown_width, panned[1] - step[1] / shown_height))
        self.assertEqual(self.session.execute(
            "return getComputedStyle(document.querySelectorAll('.preview-image')[1]).outlineStyle;"), 'solid')

        # A turn of the wheel towards the user zooms out about the pointer: the picture's point there stays.
        left, top, width, height = original['box']
        pointer = (round(left + width * 0.3), round(top + height * 0.7))
        before = self.figures()[0]
        under = lambda figure: ((pointer[0] - figure['shown'][0]) / figure['shown'][2],
                                (pointer[1] - figure['shown'][1]) / figure['shown'][3])
        self.environment.xdotool('mousemove', '--sync', *map(str, pointer), 'click', '5')
        wait_until(lambda: self.session.execute(LEVEL) != '200%', 'the wheel to zoom')
        after = self.figures()
        self.assertLess(after[0]['pixelScale'][0], before['pixelScale'][0])
        for axis in (0, 1):
            self.assertLessEqual(abs(under(after[0])[axis] - under(before)[axis]) * after[0]['shown'][2 + axis], 0.501)
        self.assertLessEqual(self.off_centre(after[1:], tuple(after[0]['centre'])), 0.501)

        self.key('0')
        self.wait_for(LEVEL, fit_level, 'the level')
        self.assert_fit()

        self.key('plus', 'plus')
        wait_until(lambda: self.figures()[0]['transformed'], 'the view to zoom')
        self.key('Escape')
        self.wait_for("return document.querySelector('dialog') === null;", True, 'the dialog to close')
        self.press('button[aria-label="Expand preview"]')
        self.wait_for(LEVEL, fit_level, 'the level of the reopened dialog')
        self.assert_fit()

    def test_german_names_and_spoken_level(self):
        self.open_studio('de')
        self.open_dialog_on_png_result('1 Bild hinzugefügt.', '1 von 1 Bild konvertiert.', 'Vorschau vergrößern')
        self.assertEqual(self.session.execute("""
            return Array.from(document.querySelectorAll('.zoom-controls button'),
                              (button) => [button.getAttribute('aria-label'), button.title]);
        """), [['Verkleinern', 'Verkleinern (-)'], ['Vergrößern', 'Vergrößern (+)'], ['Bild einpassen', 'Bild einpassen (0)']])
        self.assertEqual(self.session.execute(
            "return Array.from(document.querySelectorAll('.preview-image'), (box) => box.getAttribute('aria-label'));"),
            ['Original', 'Ergebnis'])
        self.environment.xdotool('mousemove', '--sync', *map(str, self.session.execute(MIDDLE_OF, '#preview-title', '')))
        self.key('1')
        self.wait_for(LEVEL, '100\u00a0%', 'the level')
        self.assertEqual(self.session.execute(ANNOUNCED), 'Zoomstufe 100\u00a0%')
        self.assert_pixel_scale(self.figures(), 1)
        self.key('Escape')


class PreviewZoomInAScaledWindow(PreviewZoomCase):
    """The shell on a screen scaled by 2, as GTK takes it from GDK_SCALE: 100 % is one image pixel per device pixel,
    half a CSS pixel."""

    environment_variables = {'GDK_SCALE': '2'}

    def test_actual_pixels_count_device_pixels(self):
        self.open_studio('en')
        self.assertEqual(self.session.execute('return devicePixelRatio;'), 2)
        self.open_dialog_on_png_result('1 image added.', 'Converted 1 of 1 image.', 'Expand preview')
        original, _ = self.zoom_to_actual_pixels_by_key()
        self.assertEqual(original['shown'][2:], [FLOWER_SIZE[0] / 2, FLOWER_SIZE[1] / 2])


if __name__ == '__main__':
    unittest.main()
