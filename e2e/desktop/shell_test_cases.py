"""The base classes of the desktop tests: one launch of the shell shared by a class's tests, and the studio's page
ready to save."""

import shutil
import unittest

from testkit.desktop.harness import IN_MEMORY_SETTINGS, AppEnvironment, VirtualDisplay, WebDriverService, app_folder
from testkit.desktop.services_page import ShellPage, pattern_bytes
from testkit.desktop.webdriver import Session


class DesktopTestCase(unittest.TestCase):
    """A test class whose tests share one virtual display, app environment, WebKitWebDriver and launch of the shell
    (`cls.session`). Subclasses choose what to launch in `launch` and add variables in `environment_variables`."""

    environment_variables: dict[str, str] = {}

    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay().__enter__()
        cls.environment = AppEnvironment(cls.display, **cls.environment_variables)
        cls.service = WebDriverService(cls.environment).__enter__()
        cls.session = cls.launch()

    @classmethod
    def launch(cls) -> Session:
        return cls.service.launch_app()

    @classmethod
    def tearDownClass(cls):
        cls.session.delete()
        cls.service.__exit__(None, None, None)
        cls.display.__exit__(None, None, None)
        cls.environment.remove()


class SavingTestCase(DesktopTestCase):
    """Drives the studio's page in the shell through `cls.shell`, and gives each test an empty folder to save into."""

    environment_variables = IN_MEMORY_SETTINGS

    @classmethod
    def launch(cls):
        cls.shell = ShellPage(cls.service, cls.environment)
        return cls.shell.session

    def setUp(self):
        self.folder = app_folder('tessmora-saves-')
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def assert_shell_alive(self):
        """The shell still answers a save dialog and writes the chosen file."""
        target = self.folder / 'alive.zip'
        self.assertEqual(self.shell.save(str(target)), {'value': str(target)})
        self.assertEqual(self.shell.write_file(str(target), 64), {'value': '<nothing>'})
        self.assertEqual(target.read_bytes(), pattern_bytes(64))
