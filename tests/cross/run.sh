#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds tarvex and its test suite for ARCH with Debian's cross compiler, runs the suite
# under qemu-user, then builds the reproducibility workload as tests/repro/run.sh builds it and
# checks its output under qemu against golden.txt, on 1 thread and on 4.
#
#   tests/cross/run.sh aarch64   the suite and the workload on each emulated CPU below
#   tests/cross/run.sh riscv64   the same on qemu's default riscv64 CPU (Highway's scalar target)
#
#   TARVEX_CROSS_JOBS  build and test jobs (default: the CPUs this may run on, at most 6)
#   TARVEX_CROSS_SVE   0 leaves Highway's SVE targets out of the AArch64 build and runs NEON
#                      alone (default 1)
#
# scripts/install-deps.sh --cross installs the compilers, qemu and the arm64 libraries; the riscv64
# ones are built here by scripts/build-riscv64-deps.sh.
set -euo pipefail
arch=${1:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/repro/golden.sh"
jobs=${TARVEX_CROSS_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
build="$root/build/cross/$arch"

# Per arch: the compiler flags, the kernel targets below the best to run the suite on again,
# the emulator, the QEMU_CPU values to run on, and the one of them that runs the suite again on
# the lower targets (under emulation each run costs a minute on two cores). The tests that build
# and install projects of their own (label package) test no kernel, and those of the threads'
# division of work and per-thread blocks (label pool) none the others do not check on each
# CPU: they run on the first.
case $arch in
  aarch64)
    emulator=(qemu-aarch64)
    if [[ ${TARVEX_CROSS_SVE:-1} == 1 ]]; then
      flags=""
      # Each CPU's best target runs the suite: sve2_128 at 128 bits; at 512 bits, where Highway
      # has no target of a fixed width, the scalable sve2, lanes counted at run time; neon
      # without SVE. The others (sve, and sve_256 at 256 bits) are not run in CI: on two cores
      # that would take it over its half hour.
      lower_targets="sve;sve_256"
      cpus=(max,sve-default-vector-length=16 max,sve-default-vector-length=64 max,sve=off)
      lower_cpu=none
    else
      flags="-DHWY_DISABLED_TARGETS=0x0F000000"  # Highway's four SVE targets
      lower_targets="neon"
      cpus=(max,sve=off)
      lower_cpu=max,sve=off
      echo "cross: aarch64 without SVE (TARVEX_CROSS_SVE=0): NEON only"
    fi
    # Highway compiles no target below the baseline, NEON: the platform test says so too.
    echo "cross: aarch64 has no kernel target below neon to run the suite on"
    ;;
  riscv64)
    bash "$root/scripts/build-riscv64-deps.sh"
    emulator=(qemu-riscv64 -L /usr/riscv64-linux-gnu)
    flags=""
    lower_targets=""  # Highway 1.0.3 offers riscv64 only its scalar target, the best
    cpus=(default)
    lower_cpu=default
    ;;
  *) echo "usage: $0 aarch64|riscv64" >&2; exit 2 ;;
esac
toolchain="$root/cmake/toolchains/$arch-linux-gnu.cmake"
if [[ $lower_cpu == none ]]; then
  echo "cross: $arch: the suite is not run again on $lower_targets (ctest -L kernel_targets would)"
elif [[ -n $lower_targets ]]; then
  echo "cross: $arch: the suite runs again on $lower_targets on cpu $lower_cpu"
fi

# QEMU_CPU for one of the cpus above ("default": unset) around the command that follows.
on_cpu() {
  (
    if [[ $1 == default ]]; then unset QEMU_CPU; else export QEMU_CPU=$1; fi
    shift
    "$@"
  )
}

step_started=$SECONDS
step() {
  echo "cross: $arch: $1 ($((SECONDS - step_started)) s)"
  step_started=$SECONDS
}

mkdir -p "$build"
cmake -S "$root" -B "$build/suite" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DTARVEX_WERROR=ON -DTARVEX_BUILD_PYTHON=OFF \
  -DTARVEX_BUILD_BENCH=OFF -DTARVEX_BUILD_DOCS=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DTARVEX_TEST_TARGETS="$lower_targets" >"$build/suite.log" 2>&1 &&
  cmake --build "$build/suite" -j "$jobs" >>"$build/suite.log" 2>&1 ||
  { echo "cross: building the $arch suite failed:" >&2; tail -n 60 "$build/suite.log" >&2; exit 1; }
REPRO_BUILD_JOBS=$jobs repro_build "$build/workload" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$flags"
step "built the suite and the workload"

status=0
for cpu in "${cpus[@]}"; do
  excluded=()
  [[ $cpu != "$lower_cpu" ]] && excluded+=(kernel_targets)
  [[ $cpu != "${cpus[0]}" ]] && excluded+=(package pool)
  labels=()
  ((${#excluded[@]} > 0)) && labels=(-LE "^($(IFS='|' && echo "${excluded[*]}"))$")
  on_cpu "$cpu" ctest --test-dir "$build/suite" -j "$jobs" --output-on-failure "${labels[@]}" ||
    status=1
  step "suite on cpu $cpu"
  for threads in 1 4; do
    output="$build/workload.cpu-$cpu.threads-$threads.txt"
    on_cpu "$cpu" repro_run default "$threads" "${emulator[@]}" "$build/workload/workload" \
      >"$output"
    if repro_check "$arch cpu=$cpu threads=$threads" "$output"; then
      step "workload on cpu $cpu, $threads threads, matches golden.txt"
    else
      status=1
      step "workload on cpu $cpu, $threads threads, differs from golden.txt"
    fi
  done
done
exit $status
