#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The reproducibility gate: builds the library and the workload (nothing else) in every
# configuration below, runs the workload under every dispatch target and thread count listed,
# and fails on any line that differs from golden.txt, printing the differences.
#
#   TARVEX_REPRO_TARGETS  dispatch targets to run under, as TARVEX_TARGET values
#                         ("default" leaves TARVEX_TARGET unset); default: "default"
#   TARVEX_REPRO_THREADS  thread counts, as TARVEX_NUM_THREADS values ("default" unset)
#   TARVEX_REPRO_JOBS     configurations built at once (default 2)
#   TARVEX_REPRO_KNOWN    lines whose differences are printed but do not fail, by operation
#                         name (e.g. "faults.codes"); default: none
#
# run.sh --update rewrites golden.txt from the first configuration, then checks the others.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_root="$here/../../build/repro"
source "$here/golden.sh"

# name, compiler, build type, flags: each compiler and each standard library at -O0 and at -O3
# -march=native (Clang with libstdc++ is the Clang test suite's build).
configurations=(
  "gcc-O0 g++ None -O0"
  "gcc-O3-native g++ Release -march=native"
  "clang-libc++-O0 clang++ None -O0 -stdlib=libc++"
  "clang-libc++-O3-native clang++ Release -march=native -stdlib=libc++"
)
read -r -a targets <<<"${TARVEX_REPRO_TARGETS:-default}"
read -r -a thread_counts <<<"${TARVEX_REPRO_THREADS:-default}"

build() {
  local name=$1 compiler=$2 build_type=$3
  shift 3
  repro_build "$build_root/$name" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_CXX_FLAGS="$*"
}

mkdir -p "$build_root"
pids=()
for configuration in "${configurations[@]}"; do
  while (($(jobs -rp | wc -l) >= ${TARVEX_REPRO_JOBS:-2})); do wait -n || true; done
  # shellcheck disable=SC2086  # the flags split into words
  build $configuration &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
((failed == 0)) || exit 1

if [[ "${1:-}" == "--update" ]]; then
  first=${configurations[0]%% *}
  repro_run default default "$build_root/$first/workload" >"$repro_golden"
  echo "repro: wrote $repro_golden from $first"
fi

status=0
for configuration in "${configurations[@]}"; do
  name=${configuration%% *}
  for target in "${targets[@]}"; do
    for threads in "${thread_counts[@]}"; do
      output="$build_root/$name.target-$target.threads-$threads.txt"
      repro_run "$target" "$threads" "$build_root/$name/workload" >"$output"
      repro_check "$name target=$target threads=$threads" "$output" || status=1
    done
  done
done
((status == 0)) && echo "repro: ${#configurations[@]} builds x ${#targets[@]} targets x" \
  "${#thread_counts[@]} thread counts match golden.txt${TARVEX_REPRO_KNOWN:+ but for $TARVEX_REPRO_KNOWN}"
exit $status
