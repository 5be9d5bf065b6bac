#!/usr/bin/env bash
# Makes the large batch of the memory benchmark: each photo of <source>/photos.txt enlarged to just under the
# studio's 32,000,000-pixel limit and saved as JPEG, listed in <folder>/photos.txt like the source list.
# Usage: make-large-photos.sh <source folder> <folder>
set -euo pipefail
source=${1:?source folder} folder=${2:?folder}
staging=$(mktemp -d "${TMPDIR:-/tmp}/tessmora-large-XXXXXX")
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/root"
index=0
while read -r path _; do
  index=$((index + 1))
  name=$(printf 'large-%02d.jpg' "$index")
  # "@" bounds the area; quality 80 keeps the 24 files within the queue's 160 MiB.
  convert "$source/root/$path" -resize 31990000@ -quality 80 "$staging/root/$name"
  identify -format "$name %w %h\n" "$staging/root/$name" >> "$staging/photos.txt"
done < "$source/photos.txt"
# mktemp's folder is private; the shell, started as an ordinary user when root runs this, reads the photos.
chmod 755 "$staging"
rm -rf "$folder"
mv "$staging" "$folder"
trap - EXIT
