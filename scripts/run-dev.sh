#!/usr/bin/env bash
# Development mode: runs the Vite dev server on 127.0.0.1:PORT and the development build of the shell, which loads
# the page from it; the server ends with the shell. The shell hands that page the IPC bridge, so it starts only
# once the port is known to be this script's own server, never whatever else listens there.
set -euo pipefail
port=$1
shell=$2

# The pid of whatever listens on the loopback port, or nothing.
listener() { ss -Hltnp "sport = :$port" | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2; }

if [ -n "$(ss -Hltn "sport = :$port")" ]; then
  echo "run-dev: port $port is taken by another program; stop it first" >&2
  exit 1
fi

# Vite's own launcher, so $! is the server itself and not a wrapper around it.
./node_modules/.bin/vite --host 127.0.0.1 --port "$port" --strictPort &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

until [ "$(listener)" = "$server" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run-dev: the Vite dev server did not start on port $port" >&2
    exit 1
  fi
  if [ -n "$(listener)" ]; then
    echo "run-dev: another program took port $port" >&2
    exit 1
  fi
  sleep 0.2
done
bash "$(dirname "$0")/run-shell.sh" "$shell"
