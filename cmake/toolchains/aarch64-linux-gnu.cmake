# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu, against the arm64
# libraries of a multiarch install (libhwy-dev:arm64, libgtest-dev:arm64), and runs what it
# builds (ctest, gtest's test discovery) under qemu-user. scripts/install-deps.sh --cross
# installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries of a multiarch install live under /usr/lib/aarch64-linux-gnu, which this
# names as the directory to search instead of the host's /usr/lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# No -L: qemu loads the arm64 C library that multiarch installed under /lib/aarch64-linux-gnu.
# Pointed at the cross toolchain's copy instead, a fork()ed child spins for ever.
find_program(TARVEX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVEX_QEMU_AARCH64})
