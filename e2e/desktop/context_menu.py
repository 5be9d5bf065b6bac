"""The shell's context menu under Xvfb: opened with a right click and found as the new window on screen."""

from testkit.desktop.harness import AppEnvironment, visible_windows, wait_until


def geometry(environment: AppEnvironment, window: str) -> dict[str, int]:
    return {key: int(value) for key, value in
            (line.split('=') for line in environment.xdotool('getwindowgeometry', '--shell', window))}


def menu_windows(environment: AppEnvironment, main_window: str) -> dict[str, dict[str, int]]:
    """The windows of the shell's process on screen besides the main window, with their geometry. GTK maps small
    helper windows off screen too; a menu lies on screen and is taller than a line."""
    pid = environment.xdotool('getwindowpid', main_window)[0]
    found = {}
    for window in set(visible_windows(environment, '--pid', pid)) - {main_window}:
        try:
            place = geometry(environment, window)
        except Exception:  # gone again since it was listed
            continue
        if place['X'] >= 0 and place['Y'] >= 0 and place['HEIGHT'] > 20:
            found[window] = place
    return found


def open_context_menu(environment: AppEnvironment, main_window: str, x: int, y: int) -> dict[str, int]:
    """Right-clicks at (x, y) of the main window and returns the menu's geometry, taken once two looks in a row
    find it at the same place and size (it may be placed and sized after it is mapped)."""
    environment.xdotool('mousemove', '--window', main_window, str(x), str(y), 'click', '3')
    seen = []

    def settled():
        menus = list(menu_windows(environment, main_window).values())
        if len(menus) != 1:
            return None
        seen.append(menus[0])
        return menus[0] if seen[-2:] == [menus[0], menus[0]] else None
    return wait_until(settled, 'the context menu')


def choose_about(environment: AppEnvironment, x: int, y: int):
    """Clicks the menu's About item where it lies at (x, y) of the screen, waits for the About dialog and closes it.
    Keys sent before the menu has taken the keyboard would go to the page instead."""
    environment.xdotool('mousemove', str(x), str(y), 'click', '1')
    about = wait_until(lambda: visible_windows(environment, '--name', '^About Tessmora$'), 'the About dialog')
    environment.xdotool('windowfocus', '--sync', about[0])
    environment.xdotool('key', 'Escape')
    wait_until(lambda: not visible_windows(environment, '--name', '^About Tessmora$'), 'the About dialog to close')


def close_context_menu(environment: AppEnvironment, main_window: str):
    environment.xdotool('key', 'Escape')
    wait_until(lambda: not menu_windows(environment, main_window), 'the context menu to close')
