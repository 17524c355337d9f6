# SPDX-License-Identifier: MIT
# Fails unless libtarvex_blas defines exactly its sixteen BLAS routines as dynamic symbols: a
# preload then replaces those and nothing else of the program's BLAS (no xerbla, no helper).
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND nm --dynamic --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "[0-9a-f]+ [A-Za-z] " "" listing "${listing}")
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" exported "${listing}")
list(SORT exported)
set(expected cblas_ddot cblas_dgemm cblas_dgemv cblas_dsyrk cblas_sdot cblas_sgemm cblas_sgemv
  cblas_ssyrk ddot_ dgemm_ dgemv_ dsyrk_ sdot_ sgemm_ sgemv_ ssyrk_)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exactly the BLAS routines exported: ${exported}")
