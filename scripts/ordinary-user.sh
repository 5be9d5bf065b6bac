#!/usr/bin/env bash
# The ordinary user that `make run` starts the program as, and that the desktop tests and benchmarks start the shell
# as, when they run as root: the program refuses root, whose rights its web content would keep. Made once, as a
# system account without a login; prints its name.
set -euo pipefail
name=tessmora-user
if ! getent passwd "$name" >/dev/null; then
  useradd --system --user-group --create-home --home-dir "/var/lib/$name" --shell /usr/sbin/nologin "$name"
fi
echo "$name"
