#!/usr/bin/env bash
# Builds the host tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/sanitize and runs them there, so that
# an overrun or undefined arithmetic fails a test even where its result
# happens to come out right. The corpus comparison is left to the plain
# build: it renders minutes of audio and checks no memory the others miss;
# so are the checks of the sources (label source), which build nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree=build/sanitize
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
mapfile -t tests < <(ctest --test-dir "$tree" -N -LE 'corpus|source' | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build "$tree" -j "$(nproc)" --target "${tests[@]}" >"$tree/build.log" 2>&1 ||
  { tail -n 40 "$tree/build.log"; echo "sanitize: the host tests do not build"; exit 1; }
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$tree" -LE 'corpus|source' --output-on-failure
