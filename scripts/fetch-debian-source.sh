#!/usr/bin/env bash
# Unpacks a library's Debian source package (upstream source with Debian's patches) into the given folder, as
# <folder>/tree. The libraries the WebAssembly modules are built from are dependencies, not our code, so they never
# enter the repository.
set -euo pipefail
# Needs the deb-src entries and source indexes that scripts/install-debian-packages.sh sets up.
package=${1:?usage: fetch-debian-source.sh <source package> <folder>}
dest=${2:?usage: fetch-debian-source.sh <source package> <folder>}

rm -rf "$dest"
mkdir -p "$dest"
cd "$dest"
apt-get source --only-source "$package"
mapfile -t trees < <(find . -mindepth 1 -maxdepth 1 -type d -name "$package-*")
if [ ${#trees[@]} -ne 1 ]; then
  echo "expected one unpacked $package tree in $dest, found ${#trees[@]}" >&2
  exit 1
fi
mv "${trees[0]}" tree
