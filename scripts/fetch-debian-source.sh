#!/usr/bin/env bash
# Unpacks libwebp's Debian source package (upstream source with Debian's patches) into the given folder, as
# <folder>/tree. libwebp is a dependency, not our code, so it never enters the repository.
set -euo pipefail
# Needs the deb-src entries and source indexes that scripts/install-debian-packages.sh sets up.
dest=${1:?usage: fetch-libwebp-source.sh <folder>}

rm -rf "$dest"
mkdir -p "$dest"
cd "$dest"
apt-get source --only-source libwebp
mapfile -t trees < <(find . -mindepth 1 -maxdepth 1 -type d -name 'libwebp-*')
if [ ${#trees[@]} -ne 1 ]; then
  echo "expected one unpacked libwebp tree in $dest, found ${#trees[@]}" >&2
  exit 1
fi
mv "${trees[0]}" tree
