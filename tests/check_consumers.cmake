# SPDX-License-Identifier: MIT
# Builds and runs a program outside the tarvex tree the ways other projects get tarvex:
#   installed      install BUILD_DIR under WORK_DIR; use it through CMake and through pkg-config
#   absolute_dirs  the same, from a fresh build whose CMAKE_INSTALL_LIBDIR/INCLUDEDIR are absolute
#   subproject     add_subdirectory(tarvex) from a parent project, which gets the library only
#   example        install BUILD_DIR under WORK_DIR; build and run examples/08_install_and_consume
# Each way builds the C++ consumer and the C one (the installed ones also the CBLAS program of
# examples/09 on libtarvex_blas, through CMake and pkg-config); installed, the Python package is
# imported too when PYTHON (the interpreter) and PYTHON_DIR (its install directory) are given.
# Run with cmake -P; MODE, SOURCE_DIR, WORK_DIR, GENERATOR, CXX_COMPILER, CXX_FLAGS, C_COMPILER,
# C_FLAGS, BUILD_TYPE, VERSION, and BUILD_DIR (installed) or PKG_CONFIG (both installed modes)
# come as -D definitions; a cross build also gives TOOLCHAIN_FILE, and EMULATOR, the command line
# that runs what it builds.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
# Installs land where this script looks, whatever the calling environment stages into.
unset(ENV{DESTDIR})

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
function(run_built program)
  run(${emulator} "${program}")
endfunction()

set(project_args -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
if(MAKE_PROGRAM)
  list(APPEND project_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(TOOLCHAIN_FILE)
  list(APPEND project_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()

function(build_project source binary)
  run("${CMAKE_COMMAND}" -S "${source}" -B "${binary}" ${project_args} ${ARGN})
  run("${CMAKE_COMMAND}" --build "${binary}" --parallel)
endfunction()

if(MODE STREQUAL "subproject")
  build_project("${SOURCE_DIR}/tests/subproject" "${WORK_DIR}/build"
    "-DTARVEX_SOURCE_DIR=${SOURCE_DIR}")
  run_built("${WORK_DIR}/build/consumer")
  run_built("${WORK_DIR}/build/c_consumer")
  run("${CMAKE_COMMAND}" --install "${WORK_DIR}/build" --prefix "${WORK_DIR}/prefix")
  file(GLOB_RECURSE installed "${WORK_DIR}/prefix/*")
  if(installed)
    message(FATAL_ERROR "a parent project installed tarvex files: ${installed}")
  endif()
  return()
endif()

set(prefix "${WORK_DIR}/prefix")
if(MODE STREQUAL "example")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
  build_project("${SOURCE_DIR}/examples/08_install_and_consume" "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
  run_built("${WORK_DIR}/build/consume")
  return()
elseif(MODE STREQUAL "installed")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
  set(package_root "${prefix}")
  set(find_tarvex "-DCMAKE_PREFIX_PATH=${prefix}")
  if(PYTHON)
    cmake_path(ABSOLUTE_PATH PYTHON_DIR BASE_DIRECTORY "${prefix}" OUTPUT_VARIABLE python_path)
    set(ENV{PYTHONPATH} "${python_path}")
    run("${PYTHON}" "${SOURCE_DIR}/tests/package/consumer.py" "${prefix}" "${VERSION}")
    unset(ENV{PYTHONPATH})
  endif()
elseif(MODE STREQUAL "absolute_dirs")
  # Absolute and not the defaults, as a distribution passes them (/usr/lib/x86_64-linux-gnu);
  # under the prefix, for CMake accepts no absolute include directory inside the source tree.
  set(package_root "${prefix}")
  set(absolute_libdir "${prefix}/lib64")
  set(absolute_includedir "${prefix}/headers")
  build_project("${SOURCE_DIR}" "${WORK_DIR}/tarvex"
    "-DCMAKE_INSTALL_PREFIX=${prefix}"
    "-DCMAKE_INSTALL_LIBDIR=${absolute_libdir}"
    "-DCMAKE_INSTALL_INCLUDEDIR=${absolute_includedir}"
    -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_EXAMPLES=OFF)
  run("${CMAKE_COMMAND}" --install "${WORK_DIR}/tarvex")
  # find_package's own search is the installed mode's subject (and Debian's skips lib64).
  set(find_tarvex "-Dtarvex_DIR=${absolute_libdir}/cmake/tarvex")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

# Through CMake; the package found must be the one just installed, not one on the system.
build_project("${SOURCE_DIR}/tests/package" "${WORK_DIR}/cmake-consumer"
  "${find_tarvex}" "-DTARVEX_VERSION=${VERSION}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
load_cache("${WORK_DIR}/cmake-consumer" READ_WITH_PREFIX found_ tarvex_DIR)
cmake_path(IS_PREFIX package_root "${found_tarvex_DIR}" NORMALIZE found_here)
if(NOT found_here)
  message(FATAL_ERROR "the consumer found tarvex in ${found_tarvex_DIR}, not under ${package_root}")
endif()
run_built("${WORK_DIR}/cmake-consumer/consumer")
run_built("${WORK_DIR}/cmake-consumer/c_consumer")
run_built("${WORK_DIR}/cmake-consumer/blas_consumer")

# Through pkg-config, searching nothing but the installed file, and a plain compiler command.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found; scripts/install-deps.sh installs it")
endif()
file(GLOB_RECURSE pc_files "${package_root}/*/tarvex.pc")
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed tarvex.pc, found: ${pc_files}")
endif()
cmake_path(GET pc_files PARENT_PATH pc_dir)
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")

function(pkg_config result)
  execute_process(COMMAND "${PKG_CONFIG}" ${ARGN} tarvex
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

pkg_config(pc_version --modversion)
pkg_config(pc_libdir --variable=libdir)
pkg_config(pc_includedir --variable=includedir)
pkg_config(pc_flags --cflags --libs)
if(NOT pc_version STREQUAL VERSION)
  message(FATAL_ERROR "tarvex.pc says version ${pc_version}, expected ${VERSION}")
endif()
if(NOT EXISTS "${pc_libdir}/libtarvex.so.${VERSION}" OR NOT EXISTS "${pc_includedir}/tarvex/rn.h")
  message(FATAL_ERROR "tarvex.pc points to ${pc_libdir} and ${pc_includedir}, which lack tarvex")
endif()
# The licence: in the pkg-config file, and installed beside the documentation.
file(STRINGS "${pc_files}" pc_license REGEX "^License: ")
file(GLOB_RECURSE license_files "${package_root}/*/doc/tarvex/LICENSE")
if(NOT pc_license STREQUAL "License: MIT" OR NOT license_files)
  message(FATAL_ERROR "the install lacks its licence: '${pc_license}', '${license_files}'")
endif()
if(MODE STREQUAL "absolute_dirs" AND
   NOT (pc_libdir STREQUAL absolute_libdir AND pc_includedir STREQUAL absolute_includedir))
  message(FATAL_ERROR "absolute install directories became ${pc_libdir} and ${pc_includedir}")
endif()

separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
run("${CXX_COMPILER}" ${cxx_flags} -std=c++20 "${SOURCE_DIR}/tests/package/consumer.cc"
  ${pc_flags} "-Wl,-rpath,${pc_libdir}" -o "${WORK_DIR}/pkg-config-consumer")
run_built("${WORK_DIR}/pkg-config-consumer")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
run("${C_COMPILER}" ${c_flags} -std=c11 "${SOURCE_DIR}/tests/package/consumer.c"
  ${pc_flags} "-Wl,-rpath,${pc_libdir}" -o "${WORK_DIR}/pkg-config-c-consumer")
run_built("${WORK_DIR}/pkg-config-c-consumer")
# libtarvex_blas by its own pkg-config file: its library alone on the command line.
execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs tarvex_blas
  OUTPUT_VARIABLE pc_blas_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(pc_blas_flags UNIX_COMMAND "${pc_blas_flags}")
run("${C_COMPILER}" ${c_flags} -std=c11 -ffp-contract=off
  "${SOURCE_DIR}/examples/09_reproducible_blas.c" ${pc_blas_flags} "-Wl,-rpath,${pc_libdir}"
  -o "${WORK_DIR}/pkg-config-blas-consumer")
run_built("${WORK_DIR}/pkg-config-blas-consumer")
