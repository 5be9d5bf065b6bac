"""What the desktop tests and the shell benchmarks do in the studio's own page through a WebDriver session: its
notice, its buttons, and loading it afresh in a language."""

from testkit.desktop.harness import APP_ORIGIN, wait_until
from testkit.desktop.webdriver import Session

# The notice's text; empty while no studio is shown (a page being loaded again).
NOTICE = "return document.querySelector('[aria-live=polite]')?.innerText.trim() ?? '';"


def box(session: Session, selector: str) -> dict:
    """Where the first element that matches the selector lies in the page, in whole CSS pixels."""
    return session.execute("""
        const box = document.querySelector(arguments[0]).getBoundingClientRect();
        return { x: Math.round(box.x), y: Math.round(box.y),
                 width: Math.round(box.width), height: Math.round(box.height) };
    """, selector)


def centre(session: Session, selector: str) -> list[int]:
    """The middle of the first element that matches the selector, as [x, y] in the page."""
    place = box(session, selector)
    return [place['x'] + place['width'] // 2, place['y'] + place['height'] // 2]


def wait_for_studio(session: Session):
    wait_until(lambda: session.execute("return document.querySelector('.drop-button') !== null"),
               'the studio to render')


def open_studio(session: Session, language: str):
    """Loads the studio afresh, in `language`, and returns once the studio has applied it to the document (the
    German title's smaller type moves what lies below it)."""
    session.execute("localStorage.setItem('tessmora:language', arguments[0])", language)
    session.call('POST', '/url', {'url': APP_ORIGIN + '/index.html'})
    wait_for_studio(session)
    wait_until(lambda: session.execute('return document.documentElement.lang') == language,
               f'the studio in {language}')


def press(session: Session, selector: str, text: str = ''):
    """Clicks the first element that matches the selector and holds the text."""
    session.execute("""
        const [selector, text] = arguments;
        Array.from(document.querySelectorAll(selector)).find((element) => element.textContent.includes(text)).click();
    """, selector, text)


def wait_for_notice(session: Session, text: str, timeout: float = 120):
    def notice() -> str:
        return session.execute(NOTICE)
    wait_until(lambda: notice() == text, f'the notice "{text}" (it reads "{notice()}")', timeout=timeout)
