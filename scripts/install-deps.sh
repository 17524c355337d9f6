#!/usr/bin/env bash
# Installs what building and testing tarvex needs, from Debian's packages, if it is missing.
# With --bench it also installs the optional comparison libraries for the benchmarks, with
# --docs Doxygen for the reference documentation (the docs target).
set -euo pipefail

packages=(cmake g++ make libgtest-dev libgmock-dev libhwy-dev binutils pkg-config
  clang libc++-14-dev libc++abi-14-dev libclang-rt-14-dev
  python3 python3-dev python3-numpy python3-pybind11 pybind11-dev python3-pytest python3-dask
  python3-distributed)
for option in "$@"; do
  case "$option" in
    --bench) packages+=(libbenchmark-dev libeigen3-dev libopenblas-dev liblapacke-dev) ;;
    --docs) packages+=(doxygen) ;;
    *) echo "usage: $0 [--bench] [--docs]" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
