#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and testing tarvex needs, from Debian's packages, if it is missing.
# With --bench it also installs the optional comparison libraries for the benchmarks, with
# --docs Doxygen and Sphinx for the reference documentation (the docs and python_docs targets),
# with --cross what the cross-built legs need (tests/cross/run.sh): the AArch64 and riscv64 cross
# compilers, qemu's user-mode emulators and the arm64 Highway and GoogleTest (multiarch; Debian
# has no riscv64 archive, so scripts/build-riscv64-deps.sh builds those from Debian's sources).
set -euo pipefail
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
# apt-get and dpkg wait for each other's lock rather than fail when another install is running.
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

packages=(cmake g++ make libgtest-dev libgmock-dev libhwy-dev binutils pkg-config
  clang libc++-14-dev libc++abi-14-dev libclang-rt-14-dev
  python3 python3-dev python3-numpy python3-pybind11 pybind11-dev python3-pytest python3-dask
  python3-distributed
  python3-setuptools python3-wheel python3-pip python3-venv)  # pip install . and its check
for option in "$@"; do
  case "$option" in
    --bench) packages+=(libbenchmark-dev libeigen3-dev libopenblas-dev liblapacke-dev) ;;
    --docs) packages+=(doxygen python3-sphinx) ;;
    --cross)
      packages+=(g++-aarch64-linux-gnu g++-riscv64-linux-gnu qemu-user
        libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
        dpkg-dev)  # dpkg-source, with which apt-get source unpacks
      if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        $sudo dpkg --add-architecture arm64
      fi
      ;;
    *) echo "usage: $0 [--bench] [--docs] [--cross]" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
