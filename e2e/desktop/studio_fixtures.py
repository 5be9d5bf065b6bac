"""What the desktop tests hand the studio: the photos, a press that ends in a save, and the file picker opened with
the pointer. Driving the studio, its notice and its buttons come from testkit/desktop/studio_page.py."""

from testkit.desktop.harness import ROOT, AppEnvironment, visible_windows, wait_for_paint, wait_until

# Fetched by `make test-desktop` (e2e/desktop/fetch-photos.ts).
PHOTOS = ROOT / 'build' / 'test-photos' / 'root' / 'usr' / 'share' / 'backgrounds' / 'mate' / 'nature'
FLOWER = PHOTOS / 'FreshFlower.jpg'  # 1600 × 1203
FLOWER_SIZE = (1600, 1203)
MEADOW = PHOTOS / 'GreenMeadow.jpg'  # 1280 × 1024
AQUA = PHOTOS / 'Aqua.jpg'  # 2560 × 1600
ARC = PHOTOS.parent / 'abstract' / 'Arc-Colors-Transparent-Wallpaper.png'  # image data in chunks of 8 KiB

# Presses a button of the studio (the first match of the selector, among those whose text holds the given text)
# and leaves in window.pendingSave a promise of the notice that the save ends with, once the studio is idle again.
PRESS_AND_AWAIT_SAVE = """
const [selector, text] = arguments;
const button = Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.includes(text));
button.click();
window.pendingSave = new Promise((resolve) => {
  const idle = () => !document.querySelector('.text-button').disabled;
  const poll = () => (idle() ? resolve(document.querySelector('[aria-live=polite]').innerText.trim()) : setTimeout(poll, 50));
  setTimeout(poll, 50);
});
"""


def open_file_picker(environment: AppEnvironment, window: str, drop_button: list[int], title: str) -> str:
    """Clicks the studio's drop button, at `drop_button` in the window of the program a user runs (WebDriver keeps
    pickers from opening), and returns the file picker titled `title` once it shows, with the keyboard focus."""
    wait_for_paint(environment, window)
    environment.xdotool('mousemove', '--window', window, *map(str, drop_button), 'click', '1')
    picker = wait_until(lambda: visible_windows(environment, '--name', f'^{title}$'), 'the file picker')[0]
    environment.xdotool('windowfocus', '--sync', picker)
    return picker
