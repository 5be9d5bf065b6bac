#!/usr/bin/env bash
# Development mode: runs the Vite dev server on 127.0.0.1:PORT and the development build of the shell, which loads
# the page from it; the server ends with the shell.
set -euo pipefail
port=$1
shell=$2

# Vite's own launcher, so $! is the server itself and not a wrapper around it.
./node_modules/.bin/vite --host 127.0.0.1 --port "$port" --strictPort &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

# The shell loads the page once, at start: wait until the server takes connections.
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run-dev: the Vite dev server did not start on port $port" >&2
    exit 1
  fi
  sleep 0.2
done
"$shell"
