#!/usr/bin/env bash
# Installs what the cross-built legs of CI need (tests/cross/run.sh), from Debian's packages, if
# it is missing: the AArch64 and riscv64 cross compilers, qemu's user-mode emulators, and for
# AArch64 the arm64 builds of Highway and GoogleTest (multiarch). Debian has no riscv64 archive:
# scripts/build-riscv64-deps.sh builds those two from Debian's sources instead.
set -euo pipefail

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

# apt-get and dpkg wait for each other's lock rather than fail when another install is running.
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

packages=(g++-aarch64-linux-gnu g++-riscv64-linux-gnu qemu-user
  libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
  dpkg-dev)  # dpkg-source, which apt-get source unpacks with

updated=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  apt_get update
  updated=1
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  ((updated)) || apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
