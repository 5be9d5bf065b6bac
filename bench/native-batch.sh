#!/usr/bin/env bash
# The native reference of the batch benchmarks: libvips on one thread decodes each photo, resizes it (Lanczos 3)
# so that its long edge is at most <max-edge>, and encodes it as the studio would: WebP q82 method 4 (libwebp),
# JPEG q82 (libjpeg-turbo) or PNG; as `thumbnail` it makes each photo's 112-pixel PNG thumbnail the way native
# thumbnailers do (decoding JPEG at a reduced scale where it can). Prints the wall-clock milliseconds of the batch
# and the CPU milliseconds its processes used.
# Usage: native-batch.sh <webp|jpeg|png|thumbnail> <max-edge> <folder with photos.txt and root/>
set -euo pipefail
format=${1:?format} edge=${2:?max edge} folder=${3:?folder}
case $format in
  thumbnail) suffix='.png[strip]' ;;
  webp) suffix='.webp[Q=82,effort=4,strip]' ;;
  jpeg) suffix='.jpg[Q=82,strip]' ;;
  png) suffix='.png[strip]' ;;
  *) echo "unknown format $format" >&2; exit 2 ;;
esac
out=$(mktemp -d "${TMPDIR:-/tmp}/tessmora-native-XXXXXX")
trap 'rm -rf "$out"' EXIT
export VIPS_CONCURRENCY=1
started=$(date +%s%N)
index=0
while read -r path width height; do
  index=$((index + 1))
  long=$((width > height ? width : height))
  path=$folder/root/$path
  if [ "$format" = thumbnail ]; then
    vips thumbnail "$path" "$out/$index$suffix" 112 --size down
  elif [ "$long" -gt "$edge" ]; then
    vips resize "$path" "$out/$index$suffix" "$(awk -v e="$edge" -v l="$long" 'BEGIN { printf "%.10f", e / l }')"
  else
    vips copy "$path" "$out/$index$suffix"
  fi
done < "$folder/photos.txt"
wall=$((($(date +%s%N) - started) / 1000000))
# The second line of `times` is what the children used: "XmY.YYYs XmY.YYYs" for user and system time.
times > "$out/times"  # in this shell: a command substitution would report its own subshell's children
cpu=$(tail -n 1 "$out/times" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] } printf "%d", n * 1000 }')
echo "$wall $cpu"
