#!/usr/bin/env bash
# Installs the Debian packages listed in debian-packages.txt that are not installed yet, and enables source
# packages (libwebp's source is built from them). Does nothing when everything is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
apt_get=(apt-get -o DPkg::Lock::Timeout=600)

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$pkg")
  fi
done

sources_added=0
src_list=/etc/apt/sources.list.d/tessmora-deb-src.sources
if [ ! -e "$src_list" ] && [ -e /etc/apt/sources.list.d/debian.sources ]; then
  # Same archives and suites as the binary packages, so `apt-get source` matches what is installed.
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  sources_added=1
fi
# `apt-get source` needs the source indexes, which only an update after adding the entries fetches.
if ! compgen -G '/var/lib/apt/lists/*_source_Sources*' >/dev/null; then
  sources_added=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $sources_added -eq 0 ]; then
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
fi
