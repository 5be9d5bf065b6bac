#!/usr/bin/env bash
# Starts a build of the shell on the current display. Run by root (as on a fresh machine), it starts it as the
# ordinary user of scripts/ordinary-user.sh, which the program needs: a copy of the executable in a folder that user
# can reach (the checkout may sit in root's home), root's X cookie for the display, a runtime folder and a session
# bus of its own.
set -euo pipefail
program=$1
if [ "$(id -u)" != 0 ]; then
  exec "$program"
fi
here=$(cd "$(dirname "$0")" && pwd)
user=$(bash "$here/ordinary-user.sh")
home=$(getent passwd "$user" | cut -d: -f6)
place=$(mktemp -d /tmp/tessmora-run-XXXXXX)
trap 'rm -rf "$place"' EXIT
chmod 0755 "$place"
cp "$program" "$place/tessmora"
runtime="$place/runtime"
install -d -m 0700 -o "$user" -g "$user" "$runtime"
# In a folder of the user's, where xauth can make its lock files.
cookie="$runtime/xauthority"
install -m 0600 -o "$user" -g "$user" /dev/null "$cookie"
if [ -n "${DISPLAY:-}" ]; then
  xauth nextract - "$DISPLAY" 2>/dev/null | runuser -u "$user" -- xauth -q -f "$cookie" nmerge - 2>/dev/null || true
fi
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" LANG="${LANG:-C.UTF-8}" DISPLAY="${DISPLAY:-}" \
  XAUTHORITY="$cookie" XDG_RUNTIME_DIR="$runtime" GDK_BACKEND=x11 dbus-run-session -- "$place/tessmora"
