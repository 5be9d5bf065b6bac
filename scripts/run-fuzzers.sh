#!/usr/bin/env bash
# Builds the shell's libFuzzer targets (shell/fuzz) with Debian's clang and runs each for SECONDS seconds:
# first over the crashers kept as regression cases, then fuzzing from the seed corpus.
# Usage: scripts/run-fuzzers.sh SECONDS [TARGET...]
set -euo pipefail
seconds=${1:?usage: run-fuzzers.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(app_scheme_fuzz percent_decoding_fuzz write_path_fuzz command_arguments_fuzz drop_registry_fuzz)

root=$(cd "$(dirname "$0")/.." && pwd)
# The fuzz preset of shell/CMakePresets.json, configured once. Its flags tell clang 16 that it has C++20's
# concepts: it implements what libstdc++ 12 needs for std::expected (conditionally trivial special members) but does
# not announce it in __cpp_concepts yet, so the library hides std::expected from it unless told.
tree=$root/build/fuzz
(
  cd "$root/shell"
  [ -f "$tree/CMakeCache.txt" ] || cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "${targets[@]}"
)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  seeds=$root/shell/fuzz/corpus/$target
  crashers=$root/shell/fuzz/crashers/$target
  corpus=$tree/corpus/$target
  artifacts=$tree/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  if compgen -G "$crashers/*" >/dev/null; then
    "$tree/fuzz/$target" "$crashers"/* >/dev/null 2>&1 || { echo "$target: a kept crasher fails again" >&2; "$tree/fuzz/$target" "$crashers"/*; }
  fi
  if ! "$tree/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts" \
      "$corpus" "$seeds" 2>"$tree/$target.log"; then
    tail -40 "$tree/$target.log" >&2
    echo "$target found a failure: the input is in $artifacts; keep it in shell/fuzz/crashers/$target" >&2
    exit 1
  fi
  echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$tree/$target.log" | tail -1)"
done
