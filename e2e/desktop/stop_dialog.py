"""The dialog with which the shell stops when the studio cannot run: started here, answered with its one button."""

import subprocess

from testkit.desktop.harness import AS_APP_USER, AppEnvironment, visible_windows, wait_until
from testkit.desktop.processes import web_processes

STOP_TITLE = '^Tessmora had to stop$'


def stopped_with_the_dialog(environment: AppEnvironment, command: list[str]) -> tuple[int, str]:
    """Starts `command` as the shell's user, waits for the stop dialog (with no main window and no web content
    beside it) and quits with its button; returns the exit status and what the program wrote to standard error."""
    app = subprocess.Popen(command, env=environment.variables, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True, **AS_APP_USER)
    try:
        dialog = wait_until(lambda: visible_windows(environment, '--name', STOP_TITLE), 'the stop dialog')[0]
        assert visible_windows(environment, '--name', '^Tessmora$') == [], 'a main window beside the stop dialog'
        assert web_processes(app.pid) == [], 'web content beside the stop dialog'
        environment.xdotool('windowfocus', '--sync', dialog)
        environment.xdotool('key', '--clearmodifiers', 'Return')
        _, stderr = app.communicate(timeout=60)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    return app.returncode, stderr
