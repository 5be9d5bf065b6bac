"""What the desktop tests do in the studio's own page through a WebDriver session: the photos they hand it, its
notice, its buttons, and loading it afresh in a language."""

from testkit.desktop.harness import APP_ORIGIN, ROOT, wait_until
from testkit.desktop.webdriver import Session

# Fetched by `make test-desktop` (e2e/desktop/fetch-photos.ts).
PHOTOS = ROOT / 'build' / 'test-photos' / 'root' / 'usr' / 'share' / 'backgrounds' / 'mate' / 'nature'
FLOWER = PHOTOS / 'FreshFlower.jpg'  # 1600 × 1203
FLOWER_SIZE = (1600, 1203)
MEADOW = PHOTOS / 'GreenMeadow.jpg'  # 1280 × 1024
AQUA = PHOTOS / 'Aqua.jpg'  # 2560 × 1600
ARC = PHOTOS.parent / 'abstract' / 'Arc-Colors-Transparent-Wallpaper.png'  # image data in chunks of 8 KiB

# The notice's text; empty while no studio is shown (a page being loaded again).
NOTICE = "return document.querySelector('[aria-live=polite]')?.innerText.trim() ?? '';"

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


def wait_for_studio(session: Session):
    wait_until(lambda: session.execute("return document.querySelector('.drop-button') !== null"),
               'the studio to render')


def open_studio(session: Session, language: str):
    """Loads the studio afresh, in `language`."""
    session.execute("localStorage.setItem('tessmora:language', arguments[0])", language)
    session.call('POST', '/url', {'url': APP_ORIGIN + '/index.html'})
    wait_for_studio(session)


def press(session: Session, selector: str, text: str = ''):
    """Clicks the first element that matches the selector and holds the text."""
    session.execute("""
        const [selector, text] = arguments;
        Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.includes(text)).click();
    """, selector, text)


def wait_for_notice(session: Session, text: str):
    def notice() -> str:
        return session.execute(NOTICE)
    wait_until(lambda: notice() == text, f'the notice "{text}" (it reads "{notice()}")', timeout=120)
