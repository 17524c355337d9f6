# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit RISC-V Linux with Debian's g++-riscv64-linux-gnu and runs what it
# builds under qemu-user. Debian has no riscv64 archive to install Highway and GoogleTest from:
# scripts/build-riscv64-deps.sh builds them from Debian's sources into a prefix, given here as
# TARVEX_CROSS_PREFIX (its default is where that script puts them).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)

set(TARVEX_SYSROOT /usr/riscv64-linux-gnu)
set(TARVEX_CROSS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../build/cross/riscv64-deps/prefix"
  CACHE PATH "Where the riscv64 builds of Highway and GoogleTest are installed")
# Try-compile projects read this file again and must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEX_CROSS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${TARVEX_SYSROOT} ${TARVEX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are also looked for outside the roots: the tests that build a project of their own
# against this build's install tree give its prefix.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The C library exists only in the cross toolchain's directory, so qemu is pointed there.
find_program(TARVEX_QEMU_RISCV64 qemu-riscv64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVEX_QEMU_RISCV64} -L ${TARVEX_SYSROOT})
