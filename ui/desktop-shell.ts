// The desktop shell defines `__TESSMORA_DESKTOP__` (read-only, true) before any script of the page runs; in a
// browser the property is absent. Anything but a present true value counts as "not in the shell".
export function isDesktopShell(): boolean {
  return (globalThis as { __TESSMORA_DESKTOP__?: unknown }).__TESSMORA_DESKTOP__ === true;
}
