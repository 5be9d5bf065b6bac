"""A small W3C WebDriver client over HTTP: just what the desktop tests and the launch benchmark use."""

import json
import urllib.error
import urllib.request


# The key under which W3C WebDriver hands out an element's id.
ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf'


class WebDriverError(Exception):
    pass


class WebDriver:
    def __init__(self, url: str, timeout: float = 60.0):
        self.url = url.rstrip('/')
        self.timeout = timeout

    def request(self, method: str, path: str, body: object = None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json; charset=utf-8'})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout) as response:
                return json.loads(response.read())['value']
        except urllib.error.HTTPError as error:
            value = json.loads(error.read() or b'{}').get('value', {})
            raise WebDriverError(f"{method} {path}: {value.get('error')}: {value.get('message')}") from None

    def ready(self) -> bool:
        try:
            return bool(self.request('GET', '/status').get('ready'))
        except (OSError, WebDriverError, ValueError):
            return False

    def new_session(self, capabilities: dict) -> 'Session':
        value = self.request('POST', '/session', {'capabilities': {'alwaysMatch': capabilities}})
        return Session(self, value['sessionId'], value['capabilities'])


class Session:
    def __init__(self, driver: WebDriver, session_id: str, capabilities: dict):
        self.driver = driver
        self.id = session_id
        self.capabilities = capabilities

    def call(self, method: str, path: str, body: object = None):
        return self.driver.request(method, f'/session/{self.id}{path}', body)

    def url(self) -> str:
        return self.call('GET', '/url')

    def window_rect(self) -> dict:
        return self.call('GET', '/window/rect')

    def set_window_rect(self, **rect) -> dict:
        return self.call('POST', '/window/rect', rect)

    def execute(self, script: str, *args):
        return self.call('POST', '/execute/sync', {'script': script, 'args': list(args)})

    def execute_async(self, script: str, *args):
        """Runs `script` as an async function body and returns what it resolves to."""
        wrapped = ('const done = arguments[arguments.length - 1];'
                   f'(async (...args) => {{ {script} }})(...Array.from(arguments).slice(0, -1))'
                   '.then(done, (error) => done({ __error: String(error) }));')
        value = self.call('POST', '/execute/async', {'script': wrapped, 'args': list(args)})
        if isinstance(value, dict) and '__error' in value:
            raise WebDriverError(value['__error'])
        return value

    def find(self, css: str) -> str:
        """The WebDriver id of the first element that matches `css`."""
        found = self.call('POST', '/element', {'using': 'css selector', 'value': css})
        return found[ELEMENT_KEY]

    def send_keys(self, element: str, text: str) -> None:
        """Types into an element; for a file input, `text` holds the paths to choose, one a line."""
        self.call('POST', f'/element/{element}/value', {'text': text})

    def delete(self) -> None:
        self.call('DELETE', '')
