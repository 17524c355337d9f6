#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz target (Clang, the library's sources with coverage and sanitizers) and runs it
# from the committed seed corpus; arguments go to libFuzzer. New inputs land in the build
# directory, not in the repository; a failing input is written there as crash-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../../build/fuzz"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEX_REPRO_FUZZER=ON >/dev/null
cmake --build "$build" --target fuzz_target -j "${TARVEX_REPRO_JOBS:-2}" >/dev/null
mkdir -p "$build/corpus"
cd "$build"
./fuzz_target -max_len=512 -print_final_stats=1 "$@" corpus "$here/corpus"
