#!/usr/bin/env bash
# Unpacks Debian's wallpaper packages into <folder>/root and lists in <folder>/photos.txt the first 24 images of at
# least 8 megapixels, by path, one "path width height" a line: the real photos that the WebP stress tests convert.
# Usage: fetch-stress-photos.sh <folder>
set -euo pipefail
folder=${1:?folder}
packages=(mate-backgrounds plasma-workspace-wallpapers ukui-wallpapers)
imagemagick=/usr/bin/identify

staging=$(mktemp -d "${TMPDIR:-/tmp}/tessmora-photos-XXXXXX")
trap 'rm -rf "$staging"' EXIT
(cd "$staging" && apt-get download "${packages[@]}" 2>/dev/null)
for deb in "$staging"/*.deb; do dpkg-deb -x "$deb" "$staging/root"; done

find "$staging/root/usr/share" -type f \( -name '*.jpg' -o -name '*.png' \) -print0 | sort -z |
  xargs -0 "$imagemagick" -ping -format '%w %h %i\n' 2>/dev/null |
  awk -v root="$staging/root/" '$1 * $2 >= 8000000 { print substr($3, length(root) + 1), $1, $2 }' |
  head -n 24 > "$staging/photos.txt"
if [ "$(wc -l < "$staging/photos.txt")" -ne 24 ]; then
  echo "fewer than 24 photos of 8 MP in ${packages[*]}" >&2
  exit 1
fi

rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
mkdir "$staging/out" && mv "$staging/root" "$staging/photos.txt" "$staging/out/"
mv "$staging/out" "$folder"
