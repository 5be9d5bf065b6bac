#!/usr/bin/env bash
# Compiles libwebp's encoder and our encode entry (pipeline/webp/encode.cpp) with Debian's Emscripten into one
# build of the encoder module: an ES-module loader <name>.js and its <name>.wasm.
# Usage: build-webp-module.sh <libwebp tree> <plain|simd> <output folder>
set -euo pipefail
tree=${1:?libwebp tree}
variant=${2:?plain or simd}
out=${3:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
entry="$here/../pipeline/webp/encode.cpp"

# Debian's emcc finds its node modules and Python only this way; it needs no config file and ships its system
# libraries prebuilt.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

case "$variant" in
  plain) name=webp_enc; simd_flags=() ;;
  # libwebp chooses its SSE2 code at compile time, so every file gets the flags or silently falls back to C.
  simd) name=webp_enc_simd; simd_flags=(-msimd128 -msse2) ;;
  *) echo "unknown variant $variant" >&2; exit 2 ;;
esac

# The encoder's sources only: no decoder, demuxer or muxer, and none of the MIPS, MSA or NEON back ends.
mapfile -t sources < <(
  cd "$tree" && find src/enc src/utils src/dsp sharpyuv -maxdepth 1 -name '*.c' \
    -not -name '*_mips*' -not -name '*_msa.c' -not -name '*_neon.c' | sort
)

objects="$out/obj-$variant"
rm -rf "$objects"
mkdir -p "$objects"
common=(-O3 -I"$tree" "${simd_flags[@]}")
for source in "${sources[@]}"; do
  emcc "${common[@]}" -c "$tree/$source" -o "$objects/$(echo "$source" | tr / _).o" &
  # Two at a time: the machine has two cores.
  if [ "$(jobs -rp | wc -l)" -ge 2 ]; then wait -n; fi
done
wait
emcc "${common[@]}" -std=c++20 -Wall -Wextra -Wpedantic -c "$entry" -o "$objects/encode.o"

# web,worker ES module; no eval (the page's policy forbids it); memory grows up to 2 GB because a lossless
# encode of the largest allowed image needs far more than a lossy one. A worker instantiates the module that the
# page compiled (instantiateWasm), or fetches its own (locateFile); Node hands the bytes (wasmBinary).
emcc "${common[@]}" --bind "$objects"/*.o -o "$out/$name.js" \
  -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createWebpEncoder \
  -sDYNAMIC_EXECUTION=0 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sFILESYSTEM=0 \
  -sINCOMING_MODULE_JS_API=locateFile,wasmBinary,instantiateWasm
rm -rf "$objects"
