"""The benchmarks' way into the desktop shell: starts build/tessmora-test-pages under Xvfb through WebKitWebDriver
(the test kit's desktop harness) and runs functions of the test kit's in-page modules (studio-batch.ts,
webp-worker-timing.ts, read-back-ways.ts) inside its page for a Node benchmark. Each line on standard input is a JSON
call {"function": name, "args": [...]}; each answer is one JSON line {"value": ...} or {"error": text}. The first line
printed is {"ready": true} once the page has loaded."""

import json
import sys

from testkit.desktop.harness import TEST_PAGES_APP, AppEnvironment, VirtualDisplay, WebDriverService
from testkit.desktop.webdriver import WebDriverError

CALL_TIMEOUT = 3600
CALL = 'const [name, ...rest] = args; return await window.benchPage[name](...rest);'


def main():
    with VirtualDisplay() as display:
        environment = AppEnvironment(display)
        try:
            with WebDriverService(environment) as service:
                # A batch runs for minutes: neither the script nor the HTTP request that waits for it may time out.
                service.driver.timeout = CALL_TIMEOUT
                session = service.launch_app(TEST_PAGES_APP)
                session.call('POST', '/timeouts', {'script': CALL_TIMEOUT * 1000})
                try:
                    print(json.dumps({'ready': True}), flush=True)
                    for line in sys.stdin:
                        call = json.loads(line)
                        try:
                            answer = {'value': session.execute_async(CALL, call['function'], *call['args'])}
                        except WebDriverError as error:
                            answer = {'error': str(error)}
                        print(json.dumps(answer), flush=True)
                finally:
                    session.delete()
        finally:
            environment.remove()


if __name__ == '__main__':
    main()
