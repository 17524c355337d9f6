# SPDX-License-Identifier: MIT
# The reproducibility gate's parts that every run of the workload shares, sourced by run.sh and
# by tests/cross/run.sh (which runs it under an emulator): building it, running it, and checking
# its output against golden.txt.
repro_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repro_golden="$repro_dir/golden.txt"

# Builds the library and the workload (nothing else) in DIR, configured with the CMake options
# that follow, on REPRO_BUILD_JOBS jobs (default 1); the log goes to DIR.log.
repro_build() {
  local dir=$1
  shift
  {
    cmake -S "$repro_dir" -B "$dir" "$@" &&
      cmake --build "$dir" --target workload -j "${REPRO_BUILD_JOBS:-1}"
  } >"$dir.log" 2>&1 || { echo "repro: building $dir failed:" >&2; cat "$dir.log" >&2; return 1; }
}

# Runs the command that follows (a workload, or an emulator and a workload) under the named
# dispatch target and thread count ("default": unset).
repro_run() {
  local settings=(-u TARVEX_TARGET -u TARVEX_NUM_THREADS)
  [[ $1 != default ]] && settings+=("TARVEX_TARGET=$1")
  [[ $2 != default ]] && settings+=("TARVEX_NUM_THREADS=$2")
  shift 2
  env "${settings[@]}" "$@"
}

# Compares a workload's OUTPUT with golden.txt, printing the differences under LABEL. Fails on
# any line that differs, but for the operations named in TARVEX_REPRO_KNOWN.
repro_check() {
  local label=$1 output=$2 status=0 operation
  diff -u --label golden.txt --label "$label" "$repro_golden" "$output" && return 0
  cmp -s <(cut -d' ' -f1 "$repro_golden") <(cut -d' ' -f1 "$output") || return 1
  for operation in $(paste -d' ' "$repro_golden" "$output" | awk '$2 != $4 { print $1 }'); do
    [[ " ${TARVEX_REPRO_KNOWN:-} " == *" $operation "* ]] ||
      { status=1; echo "repro: $operation differs in $label" >&2; }
  done
  return $status
}
