#!/usr/bin/env bash
# Compiles one of the interface's WebAssembly modules with Debian's Emscripten, in one build: an ES-module loader
# <name>.js and its <name>.wasm. The libraries they are built on come from Debian's source packages
# (scripts/fetch-debian-source.sh), unpacked under build/.
#   webp:   libwebp's encoder and our encode entry (pipeline/webp/encode.cpp)
#   pixels: our downscaling filter and PNG optimiser (pipeline/pixels/), on zlib and libdeflate
# Usage: build-wasm-module.sh <webp|pixels> <plain|simd> <output folder>
set -euo pipefail
module=${1:?webp or pixels}
variant=${2:?plain or simd}
out=${3:?output folder}
root=$(cd "$(dirname "$0")/.." && pwd)
sources_of() { # <tree> <find arguments...>: the tree's C files, as absolute paths
  local tree=$1
  shift
  find "$tree" "$@" -name '*.c' | sort
}

case "$module" in
  webp)
    base=webp_enc
    export_name=createWebpEncoder
    tree=$root/build/libwebp/tree
    includes=(-I"$tree")
    # The encoder's sources only: no decoder, demuxer or muxer, and none of the MIPS, MSA or NEON back ends.
    mapfile -t libraries < <(
      for folder in src/enc src/utils src/dsp sharpyuv; do
        sources_of "$tree/$folder" -maxdepth 1 -not -name '*_mips*' -not -name '*_msa.c' -not -name '*_neon.c'
      done
    )
    entries=("$root/pipeline/webp/encode.cpp")
    ;;
  pixels)
    base=pixels
    export_name=createPixelTools
    zlib=$root/build/zlib/tree
    libdeflate=$root/build/libdeflate/tree
    includes=(-I"$zlib" -I"$libdeflate")
    # zlib's compressor (its inflater and gz files are not needed); libdeflate's zlib format both ways.
    mapfile -t libraries < <(
      for file in adler32 crc32 deflate trees zutil; do echo "$zlib/$file.c"; done
      for file in adler32 crc32 deflate_compress deflate_decompress zlib_compress zlib_decompress utils; do
        echo "$libdeflate/lib/$file.c"
      done
    )
    mapfile -t entries < <(find "$root/pipeline/pixels" -name '*.cpp' | sort)
    ;;
  *) echo "unknown module $module" >&2; exit 2 ;;
esac

case "$variant" in
  plain) name=$base; simd_flags=() ;;
  # libwebp chooses its SSE2 code at compile time, so every file gets the flags or silently falls back to C.
  simd) name=${base}_simd; simd_flags=(-msimd128 -msse2) ;;
  *) echo "unknown variant $variant" >&2; exit 2 ;;
esac

# Debian's emcc finds its node modules and Python only this way; it needs no config file and ships its system
# libraries prebuilt.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

objects="$out/obj-$name"
rm -rf "$objects"
mkdir -p "$objects"
common=(-O3 "${includes[@]}" "${simd_flags[@]}")
compile() { # <source> <extra flags...>
  local source=$1
  shift
  emcc "${common[@]}" "$@" -c "$source" -o "$objects/$(echo "${source#"$root"/}" | tr / _).o"
}
for source in "${libraries[@]}"; do
  compile "$source" &
  # Two at a time: the machine has two cores.
  if [ "$(jobs -rp | wc -l)" -ge 2 ]; then wait -n; fi
done
wait
for entry in "${entries[@]}"; do
  compile "$entry" -std=c++20 -Wall -Wextra -Wpedantic -Werror
done

# web,worker ES module; no eval (the page's policy forbids it); memory grows up to 2 GB because the largest
# allowed image needs far more than a typical one (a lossless encode, a reduction of 32 megapixels). A worker
# instantiates the module that the page compiled (instantiateWasm), or fetches its own (locateFile); Node hands the
# bytes (wasmBinary).
emcc "${common[@]}" --bind "$objects"/*.o -o "$out/$name.js" \
  -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME="$export_name" \
  -sDYNAMIC_EXECUTION=0 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sFILESYSTEM=0 \
  -sINCOMING_MODULE_JS_API=locateFile,wasmBinary,instantiateWasm
rm -rf "$objects"
