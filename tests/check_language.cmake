# SPDX-License-Identifier: MIT
# Fails unless every public C++ header, compiled as C++17 and as C, stops at exactly one error:
# the line that says C++20 is needed. Run with cmake -P; CXX_COMPILER, INCLUDE_DIR and WORK_DIR come
# as -D definitions.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB headers RELATIVE "${INCLUDE_DIR}" "${INCLUDE_DIR}/tarvex/*.h")
# Valid in any language: the export macros, the C interface and the BLAS routines.
list(REMOVE_ITEM headers tarvex/export.h tarvex/tarvex.h tarvex/blas.h)
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(source "${WORK_DIR}/${name}.h")
  file(WRITE "${source}" "#include \"${header}\"\nint main(void) { return 0; }\n")
  foreach(language IN ITEMS "-xc++;-std=c++17" "-xc")
    execute_process(
      COMMAND "${CXX_COMPILER}" ${language} -fsyntax-only "-I${INCLUDE_DIR}" "${source}"
      RESULT_VARIABLE status ERROR_VARIABLE diagnostics OUTPUT_VARIABLE diagnostics)
    string(REGEX MATCHALL "error:[^\n]*" errors "${diagnostics}")
    list(LENGTH errors count)
    if(status EQUAL 0 OR NOT count EQUAL 1 OR NOT errors MATCHES "tarvex needs C\\+\\+20")
      message(SEND_ERROR "${header} as ${language}: ${count} errors\n${diagnostics}")
    endif()
  endforeach()
endforeach()
