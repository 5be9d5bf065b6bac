"""The Debian package that `make package` builds: its fields and files, its desktop entry and AppStream metainfo,
and the program installed from it with apt-get, started under Xvfb and removed again. It installs system-wide, so
it runs as root and apart from `make test` (`make test-package`)."""

import configparser
import json
import subprocess
import tempfile
import unittest
from pathlib import Path

from e2e.desktop.window_icon import png_header, rendered_icon, window_icon
from testkit.desktop.harness import ROOT, AppEnvironment, VirtualDisplay, running_app, wait_until
from testkit.desktop.processes import web_processes

APP_ID = 'studio.tessmora.Tessmora'
VERSION = json.loads((ROOT / 'package.json').read_text())['version']
ARCHITECTURE = subprocess.run(['dpkg', '--print-architecture'], capture_output=True, text=True,
                              check=True).stdout.strip()
PACKAGE = ROOT / 'build' / f'tessmora_{VERSION}_{ARCHITECTURE}.deb'
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
FILES = {
    '/usr/bin/tessmora',
    f'/usr/share/applications/{APP_ID}.desktop',
    f'/usr/share/metainfo/{APP_ID}.metainfo.xml',
    f'/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg',
    *(f'/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png' for size in ICON_SIZES),
}


def run(*command: str, text: bool = True, **options) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=text, timeout=600, **options)


def package_files() -> set[str]:
    """The regular files in the package, as absolute paths."""
    listing = run('dpkg-deb', '--fsys-tarfile', str(PACKAGE), text=False, check=True).stdout
    names = run('tar', '--list', '--verbose', text=False, input=listing, check=True).stdout.decode().splitlines()
    return {line.split()[-1].removeprefix('.') for line in names if line.startswith('-')}


def is_installed() -> bool:
    status = run('dpkg-query', '--show', '--showformat=${db:Status-Status}', 'tessmora').stdout
    return status == 'installed'


class OnlyTheReleaseBuild(unittest.TestCase):
    def test_only_the_release_build_without_a_development_server_is_installed_or_packaged(self):
        for name, options in [('debug', ['-DCMAKE_BUILD_TYPE=Debug']),
                              ('development', ['-DCMAKE_BUILD_TYPE=Debug',
                                               '-DTESSMORA_DEVELOPMENT_SERVER=http://127.0.0.1:1420'])]:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix='tessmora-tree-') as tree:
                run('cmake', '-S', str(ROOT / 'shell'), '-B', tree, *options, check=True)
                for command in (['cmake', '--install', tree, '--prefix', f'{tree}/installed'],
                                ['cpack', '-G', 'DEB', '--config', f'{tree}/CPackConfig.cmake', '-B', f'{tree}/package']):
                    refused = run(*command, cwd=tree)
                    self.assertNotEqual(refused.returncode, 0)
                    said = ' '.join((refused.stdout + refused.stderr).split())  # CMake wraps its messages
                    self.assertIn('only the release build without a development server is installed or packaged', said)
                    self.assertEqual(list(Path(tree).glob('package/*.deb')), [])


class PackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.unpacked = Path(tempfile.mkdtemp(prefix='tessmora-package-'))
        run('dpkg-deb', '--extract', str(PACKAGE), str(cls.unpacked), check=True)

    @classmethod
    def tearDownClass(cls):
        run('rm', '-rf', str(cls.unpacked))

    def test_control_fields(self):
        fields = {name: run('dpkg-deb', '--field', str(PACKAGE), name).stdout.strip()
                  for name in ('Package', 'Version', 'Architecture', 'Section', 'Description', 'Depends')}
        self.assertEqual(fields['Package'], 'tessmora')
        self.assertEqual(fields['Version'], '0.1.0')
        self.assertEqual(fields['Architecture'], ARCHITECTURE)
        self.assertEqual(fields['Section'], 'graphics')
        self.assertTrue(fields['Description'].startswith('Private image studio'), fields['Description'])
        # Computed from the libraries the program links, and the programs its web content's sandbox runs, which
        # no library names.
        depends = {entry.split()[0] for entry in fields['Depends'].split(', ')}
        self.assertTrue({'libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1', 'bubblewrap', 'xdg-dbus-proxy'}
                        <= depends, depends)

    def test_holds_the_program_its_desktop_entry_icons_and_metainfo_only(self):
        self.assertEqual(package_files(), FILES)

    def test_the_program_is_the_application_build(self):
        program = (self.unpacked / 'usr/bin/tessmora').read_bytes()
        # Only the WebDriver builds look for this option, and only development builds know the dev server.
        self.assertNotIn(b'--automation', program)
        self.assertNotIn(b'127.0.0.1:1420', program)

    def test_icons_are_square_rgba_renderings_of_each_size(self):
        for size in ICON_SIZES:
            with self.subTest(size):
                icon = (self.unpacked / f'usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png').read_bytes()
                self.assertEqual(png_header(icon), (size, size, 8, 6, 0))

    def test_desktop_entry(self):
        path = self.unpacked / f'usr/share/applications/{APP_ID}.desktop'
        validated = run('desktop-file-validate', str(path))
        self.assertEqual((validated.returncode, validated.stdout), (0, ''))
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        fields = dict(entry['Desktop Entry'])
        self.assertEqual({key: fields.get(key) for key in ('Type', 'Name', 'Exec', 'Icon', 'StartupWMClass')},
                         {'Type': 'Application', 'Name': 'Tessmora', 'Exec': 'tessmora', 'Icon': APP_ID,
                          'StartupWMClass': APP_ID})
        self.assertIn('Graphics', fields['Categories'].split(';'))
        self.assertNotIn('MimeType', fields)

    def test_metainfo_validates(self):
        path = self.unpacked / f'usr/share/metainfo/{APP_ID}.metainfo.xml'
        validated = run('appstreamcli', 'validate', '--no-net', '--explain', str(path))
        self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)


class InstalledPackage(unittest.TestCase):
    def test_installs_with_apt_starts_from_usr_bin_and_is_removed_cleanly(self):
        installed = run('apt-get', 'install', '--yes', '--reinstall', f'./{PACKAGE.relative_to(ROOT)}', cwd=ROOT)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        try:
            listed = set(run('dpkg', '--listfiles', 'tessmora', check=True).stdout.splitlines())
            self.assertTrue(FILES <= listed)
            with VirtualDisplay() as display:
                environment = AppEnvironment(display)
                letter = environment.home / 'letter.txt'
                letter.write_text("the user's own file")
                try:
                    with running_app(environment, '/usr/bin/tessmora') as window:
                        title = environment.xdotool('getwindowname', window)
                        width, height, pixels = window_icon(environment, window)
                        window_class = run('xprop', '-id', window, 'WM_CLASS', env=environment.variables).stdout
                        pid = int(environment.xdotool('getwindowpid', window)[0])
                        web = wait_until(lambda: web_processes(pid), 'the web process')[0]
                        parent = Path(f'/proc/{web}/stat').read_text().rsplit(')', 1)[1].split()[1]
                        sandbox = Path(f'/proc/{parent}/cmdline').read_bytes().split(b'\0')[0]
                        sees_home = (Path(f'/proc/{web}/root') / letter.relative_to('/')).exists()
                finally:
                    environment.remove()
            self.assertEqual(title, ['Tessmora'])
            self.assertEqual(sandbox, b'/usr/bin/bwrap')
            self.assertFalse(sees_home)
            self.assertEqual((width, height), (32, 32))
            self.assertEqual(pixels, rendered_icon(32))
            # The window belongs to the desktop entry, whose StartupWMClass names the identifier.
            self.assertIn(f'"{APP_ID}"', window_class)
        finally:
            removed = run('apt-get', 'purge', '--yes', 'tessmora')
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertFalse(is_installed())
        self.assertEqual([path for path in FILES if Path(path).exists()], [])


if __name__ == '__main__':
    unittest.main()
