"""Files dragged from another application onto the shell's page: a small GTK drag source offers real files as a
text/uri-list, xdotool drags them under Xvfb, and listeners installed through WebDriver record what the page gets."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from drag_source import SOURCE_PLACE, DragHand, DragSource
from file_watch import OpenWatch
from shell_test_cases import DesktopTestCase
from testkit.desktop.harness import APP_ORIGIN, app_folder, give_to_app_user, wait_until

SIZE_LIMIT = 33_554_432

# Records every drag event that reaches the window. On drop it keeps the dropped files in window.droppedFiles and,
# unless told to wait, reads each through the drop helper as the studio does (but for files above the size limit,
# which the studio refuses by size): SHA-256 and length of its bytes, or the reason it could not be read.
RECORD = """
window.stopRecording?.abort();
const recording = new AbortController();
window.stopRecording = recording;
document.querySelectorAll('.test-overlay').forEach((element) => element.remove());
const overlay = (id, css) => {
  const element = document.createElement('div');
  element.id = id;
  element.className = 'test-overlay';
  element.style.cssText = `position:fixed;${css}`;
  document.body.append(element);
  return element;
};
overlay('test-backdrop', 'inset:0;z-index:2147483646;');
const zone = overlay('test-drop-zone', 'left:200px;top:150px;width:300px;height:200px;z-index:2147483647;');
window.recorded = [];
window.droppedFiles = [];
const hex = (buffer) => Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
window.readDropped = (files) => Promise.all(files.map(async (file) => {
  const described = { name: file.name, size: file.size, type: file.type, lastModified: file.lastModified,
                      isFile: file instanceof File };
  if (file.size > %d) return described;
  try {
    const bytes = await (await window.__TESSMORA_DROP__.read(file)).arrayBuffer();
    return { ...described, read: bytes.byteLength, sha256: hex(await crypto.subtle.digest('SHA-256', bytes)) };
  } catch {
    return { ...described, unreadable: true };
  }
}));
const [acceptOnlyOnZone, readAtDrop] = arguments;
for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
  window.addEventListener(type, (event) => {
    const data = event.dataTransfer;
    if (!acceptOnlyOnZone || event.target === zone) event.preventDefault();
    const entry = {
      type, target: event.target.id || event.target.nodeName, x: event.clientX, y: event.clientY,
      types: Array.from(data.types), fileCount: data.files.length, files: null,
    };
    window.recorded.push(entry);
    if (type !== 'drop') return;
    window.droppedFiles = Array.from(data.files);
    window.droppedEntries = window.__TESSMORA_DROP__?.entries(data);
    if (!readAtDrop) return;
    window.readDropped(window.droppedFiles).then((read) => { entry.files = read; },
                                                  (error) => { entry.files = String(error); });
  }, { capture: true, signal: recording.signal });
}
return true;
""" % SIZE_LIMIT

def sha256(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


class FileDrop(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = app_folder('tessmora-drop-')
        cls.photo = cls.folder / 'photo 1.png'
        subprocess.run(['/usr/bin/convert', '-size', '64x48', 'gradient:#0b2230-#f0f4f8', str(cls.photo)], check=True)
        cls.notes = cls.folder / 'Café notes'
        cls.notes.write_bytes(os.urandom(70_000))
        os.utime(cls.notes, ns=(1_700_000_000_000_000_000, 1_700_000_000_123_456_789))
        cls.large = cls.folder / 'large.JPG'
        with open(cls.large, 'wb') as sparse:
            sparse.truncate(SIZE_LIMIT + 1)  # nothing written: reading it would be the only cost

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def tearDown(self):
        self.environment.xdotool('mouseup', '1')

    def record(self, accept_only_on_zone: bool = False, read_at_drop: bool = True):
        self.session.execute(RECORD, accept_only_on_zone, read_at_drop)

    def recorded(self, kind: str | None = None):
        events = self.session.execute('return window.recorded')
        return [event for event in events if kind is None or event['type'] == kind]

    def hand(self, source: DragSource) -> DragHand:
        def seen():
            return [(event['type'], event['x'], event['y']) for event in self.recorded()][-5:]
        return DragHand(self.environment, source, seen)

    def drag_to(self, source: DragSource, x: int, y: int):
        """Drags from the source to (x, y) of the page; returns once the page has seen the drag over that point."""
        self.hand(source).drag_to(x, y, lambda: self.seen_dragover_at(x, y), f'a dragover at {x},{y}')

    def seen_dragover_at(self, x: int, y: int) -> bool:
        return any(event['x'] == x and event['y'] == y for event in self.recorded('dragover'))

    def move_until(self, x: int, y: int, condition, what: str, source: DragSource):
        self.hand(source).move_until(x, y, condition, what)

    def release(self, source: DragSource):
        self.hand(source).release()

    def test_dropped_files_arrive_as_files_with_name_size_type_time_and_bytes(self):
        self.record()
        watches = {path: OpenWatch(path) for path in (self.photo, self.large)}
        try:
            with DragSource(self.environment, [self.photo, self.notes, self.large]) as source:
                self.drag_to(source, 320, 260)
                wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
                self.release(source)
                drop = wait_until(lambda: [event for event in self.recorded('drop') if event['files'] is not None],
                                  'the dropped files to be read')[0]
            self.assertNotIn('drag-failed', source.lines)
            self.assertFalse(watches[self.large].touched(), 'the shell opened the file above the size limit')
            self.assertTrue(watches[self.photo].touched(), 'the dropped photo was never read')
        finally:
            for watch in watches.values():
                watch.close()

        for event in self.recorded('dragenter') + self.recorded('dragover'):
            self.assertIn('Files', event['types'])
            self.assertEqual(event['fileCount'], 0, 'files are readable before the drop')
        self.assertEqual((drop['target'], drop['x'], drop['y']), ('test-drop-zone', 320, 260))
        self.assertIn('Files', drop['types'])
        self.assertEqual(drop['files'], [
            {'name': 'photo 1.png', 'size': self.photo.stat().st_size, 'type': 'image/png',
             'lastModified': self.photo.stat().st_mtime_ns // 1_000_000, 'isFile': True,
             'read': self.photo.stat().st_size, 'sha256': sha256(self.photo)},
            {'name': 'Café notes', 'size': 70_000, 'type': '', 'lastModified': 1_700_000_000_123, 'isFile': True,
             'read': 70_000, 'sha256': sha256(self.notes)},
            {'name': 'large.JPG', 'size': SIZE_LIMIT + 1, 'type': 'image/jpeg',
             'lastModified': self.large.stat().st_mtime_ns // 1_000_000, 'isFile': True},
        ])

    def test_a_dropped_file_can_be_read_only_once(self):
        self.record()
        with DragSource(self.environment, [self.photo, self.notes]) as source:
            self.drag_to(source, 320, 260)
            wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
            self.release(source)
            wait_until(lambda: [event for event in self.recorded('drop') if event['files'] is not None],
                       'the dropped files to be read')
        # The addresses the bytes came from reach no page script (the shell's unit tests read each twice).
        again = self.session.execute_async("""
            return Promise.all(window.droppedFiles.map((file) => window.__TESSMORA_DROP__.read(file).then(
              () => 'read', () => 'refused')));
        """)
        self.assertEqual(again, ['refused', 'refused'])

    def test_every_entry_arrives_in_order_and_those_that_are_no_readable_file_fail_when_read(self):
        folder = self.folder / 'a folder.png'
        folder.mkdir(exist_ok=True)
        link = self.folder / 'link.png'
        link.unlink(missing_ok=True)
        link.symlink_to(self.photo)
        pipe = self.folder / 'pipe.png'
        if not pipe.exists():
            os.mkfifo(pipe)
        gone = self.folder / 'gone.png'
        shutil.copy(self.photo, gone)
        self.record()
        with DragSource(self.environment, [folder, self.photo, link, pipe, gone]) as source:
            self.drag_to(source, 320, 260)
            wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
            gone.unlink()  # after the drag began, before the drop
            self.release(source)
            drop = wait_until(lambda: [event for event in self.recorded('drop') if event['files'] is not None],
                              'the dropped files to be read')[0]
        self.assertEqual([(file['name'], 'read' in file, file.get('unreadable', False)) for file in drop['files']],
                         [('a folder.png', False, True), ('photo 1.png', True, False), ('link.png', False, True),
                          ('pipe.png', False, True), ('gone.png', False, True)])
        self.assertEqual(drop['files'][1]['sha256'], sha256(self.photo))

    def test_a_dropped_folder_arrives_one_level_deep_with_only_its_image_files_open_and_no_link_followed(self):
        holiday = give_to_app_user(Path(tempfile.mkdtemp(prefix='Holiday ', dir=self.folder)))
        shutil.copy(self.photo, holiday / 'b.PNG')
        shutil.copy(self.photo, holiday / 'a.png')
        notes = holiday / 'notes.txt'
        notes.write_text('not an image')
        deeper = holiday / 'Day 1' / 'deeper.png'
        deeper.parent.mkdir()
        shutil.copy(self.photo, deeper)
        outside = self.folder / 'outside.png'
        shutil.copy(self.photo, outside)
        (holiday / 'link.png').symlink_to(outside)
        os.mkfifo(holiday / 'pipe.png')
        watches = {path: OpenWatch(path) for path in (notes, deeper, outside)}
        self.record(read_at_drop=False)
        try:
            with DragSource(self.environment, [holiday, self.photo]) as source:
                self.drag_to(source, 320, 260)
                wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
                self.release(source)
                wait_until(lambda: self.recorded('drop'), 'the drop')
            carried = self.session.execute_async("""
                const describe = (file) => window.readDropped([file]).then(([read]) => read);
                return Promise.all(window.droppedEntries.map(async (entry) => entry.kind === 'file'
                  ? { file: await describe(entry.file) }
                  : { folder: entry.name, entries: await Promise.all(entry.entries.map(async (inside) =>
                      inside.kind === 'file' ? { file: await describe(inside.file) } : { other: inside.name })) }));
            """)
            self.assertEqual({path.name: watch.touched() for path, watch in watches.items()},
                             {'notes.txt': False, 'deeper.png': False, 'outside.png': False})
        finally:
            for watch in watches.values():
                watch.close()
        self.assertEqual([file['name'] for file in self.session.execute(
            'return window.droppedFiles.map((file) => ({ name: file.name }))')], [holiday.name, 'photo 1.png'])
        photo = {'size': self.photo.stat().st_size, 'type': 'image/png', 'isFile': True,
                 'read': self.photo.stat().st_size, 'sha256': sha256(self.photo)}
        folder = carried[0]
        self.assertEqual(folder['folder'], holiday.name)
        for entry in folder['entries']:
            entry.get('file', {}).pop('lastModified', None)
        self.assertEqual(folder['entries'], [
            {'other': 'Day 1'},
            {'file': {'name': 'a.png', **photo}},
            {'file': {'name': 'b.PNG', **photo}},
            {'other': 'link.png'},
            {'file': {'name': 'notes.txt', 'size': 12, 'type': 'text/plain', 'isFile': True, 'unreadable': True}},
            {'other': 'pipe.png'},
        ])
        self.assertEqual(carried[1]['file']['sha256'], sha256(self.photo))

    # The page reads a dropped file at a moment it chooses; meanwhile a local process may swap it for a link to a
    # file the user never dropped. What the page reads is what was dropped, and it reads through nothing the page
    # can replace.
    def test_what_is_read_is_what_was_dropped_whatever_the_page_or_a_local_process_does_meanwhile(self):
        dropped = self.folder / 'swapped.png'
        shutil.copy(self.photo, dropped)
        secret = self.folder / 'secret.txt'
        secret.write_bytes(b'never dropped')
        self.record(read_at_drop=False)
        self.session.execute("""
            window.pageFetches = 0;
            window.pageFetch ??= window.fetch;
            window.fetch = (...call) => { window.pageFetches += 1; return window.pageFetch(...call); };
            Response.prototype.pageBlob ??= Response.prototype.blob;
            Response.prototype.blob = function () { window.pageFetches += 1; return this.pageBlob(); };
        """)
        self.addCleanup(self.session.execute, """
            window.fetch = window.pageFetch;
            Response.prototype.blob = Response.prototype.pageBlob;
        """)
        watch = OpenWatch(dropped, OpenWatch.IN_ACCESS)
        try:
            with DragSource(self.environment, [dropped]) as source:
                self.drag_to(source, 320, 260)
                wait_until(lambda: source.reported('action copy'), 'the page to take the drag')
                self.release(source)
                wait_until(lambda: self.recorded('drop'), 'the drop')
            self.assertFalse(watch.touched(), 'the shell read a dropped file before the page asked for it')
            dropped.unlink()
            dropped.symlink_to(secret)
            read = self.session.execute_async('return window.readDropped(window.droppedFiles)')
        finally:
            watch.close()
        self.assertEqual(read[0]['sha256'], sha256(self.photo))
        self.assertEqual(self.session.execute('return window.pageFetches'), 0)

    def test_a_drop_the_page_does_not_accept_reads_nothing(self):
        self.record(accept_only_on_zone=True)
        watch = OpenWatch(self.photo)
        try:
            with DragSource(self.environment, [self.photo]) as source:
                self.drag_to(source, 700, 600)  # beside the zone: the page leaves the dragover alone
                self.release(source)
            self.assertIn('drag-failed', source.lines)
            wait_until(lambda: self.recorded('dragleave'), 'the drag to leave the page')
            self.assertEqual([event['target'] for event in self.recorded('dragleave')], ['test-backdrop'])
            self.assertEqual(self.recorded('drop'), [])
            self.assertFalse(watch.touched(), 'a file was read for a drop the page refused')
        finally:
            watch.close()

    def test_moving_between_elements_and_out_of_the_window_sends_enter_and_leave(self):
        self.record()
        with DragSource(self.environment, [self.photo]) as source:
            self.drag_to(source, 700, 600)
            self.drag_path_to(source, 320, 260)
            self.move_until(SOURCE_PLACE[0] + 60, SOURCE_PLACE[1] + 60,
                            lambda: self.recorded()[-1]['type'] == 'dragleave', 'the drag to leave the page', source)
            self.release(source)
        sequence = [(event['type'], event['target']) for event in self.recorded() if event['type'] != 'dragover']
        self.assertEqual(sequence, [('dragenter', 'test-backdrop'), ('dragenter', 'test-drop-zone'),
                                    ('dragleave', 'test-backdrop'), ('dragleave', 'test-drop-zone')])
        self.assertEqual(self.recorded('drop'), [])

    def test_a_page_not_of_the_app_gets_no_files(self):
        self.session.call('POST', '/url', {'url': 'about:blank'})
        watch = OpenWatch(self.photo)
        try:
            self.record()
            with DragSource(self.environment, [self.photo]) as source:
                self.drag_to(source, 320, 260)
                self.release(source)
            drop = wait_until(lambda: [event for event in self.recorded('drop') if event['files'] is not None],
                              'the drop')[0]
            # WebKit's own handling, which names the file but gives no File
            self.assertNotIn('Files', drop['types'])
            self.assertEqual(drop['files'], [])
            self.assertFalse(watch.touched(), 'a file was read for a page not of the app')
        finally:
            watch.close()
            self.session.call('POST', '/url', {'url': f'{APP_ORIGIN}/index.html'})

    def test_links_and_text_dragged_from_elsewhere_are_refused_and_never_navigate(self):
        self.record()
        for target, text in [('_NETSCAPE_URL', 'file:///etc/passwd'), ('text/x-moz-url', 'file:///etc/passwd'),
                             ('text/plain', 'file:///etc/passwd'), ('UTF8_STRING', 'http://127.0.0.1:9/'),
                             ('_NETSCAPE_URL', 'http://127.0.0.1:9/')]:
            with self.subTest(target=target, text=text):
                with DragSource(self.environment, [text], offer_as=target) as source:
                    self.hand(source).drag_over_without_answer(320, 260)
                    self.release(source)
                self.assertIn('drag-failed', source.lines)
                self.assertEqual(self.session.url(), f'{APP_ORIGIN}/index.html')
                self.assertEqual(self.recorded(), [])

    def drag_path_to(self, source: DragSource, x: int, y: int):
        self.move_until(x, y, lambda: self.seen_dragover_at(x, y), f'a dragover at {x},{y}', source)


if __name__ == '__main__':
    unittest.main()
