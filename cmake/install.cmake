# SPDX-License-Identifier: MIT
# Install rules of the shared libraries: the public headers under include/tarvex/, libtarvex and
# libtarvex_blas with their soname links, a CMake package (find_package(tarvex CONFIG) gives
# tarvex::tarvex and tarvex::tarvex_blas) and a pkg-config file for each library. Components: Runtime (the versioned library), License and Development (the rest).
include(CMakePackageConfigHelpers)

set(tarvex_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tarvex)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tarvex
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development
  FILES_MATCHING PATTERN "*.h")

install(TARGETS tarvex tarvex_blas EXPORT tarvexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)

install(EXPORT tarvexTargets
  NAMESPACE tarvex::
  DESTINATION ${tarvex_config_dir}
  COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tarvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tarvexConfig.cmake
  INSTALL_DESTINATION ${tarvex_config_dir})
# Same rule as the soname: releases that share the major version are interchangeable.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tarvexConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tarvexConfig.cmake ${PROJECT_BINARY_DIR}/tarvexConfigVersion.cmake
  DESTINATION ${tarvex_config_dir}
  COMPONENT Development)

# pkg-config: a relative GNUInstallDirs path is placed under ${prefix}, an absolute one is kept
# as it is. The prefix is the one of the install step, so that `cmake --install --prefix` is
# honoured; the file is therefore written when installing, not when configuring.
set(tarvex_pc_libdir "\${exec_prefix}")
cmake_path(APPEND tarvex_pc_libdir "${CMAKE_INSTALL_LIBDIR}")
set(tarvex_pc_includedir "\${prefix}")
cmake_path(APPEND tarvex_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
install(CODE "
  set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(pc_libdir [==[${tarvex_pc_libdir}]==])
  set(pc_includedir [==[${tarvex_pc_includedir}]==])
  set(pc_description [==[${PROJECT_DESCRIPTION}]==])
  set(pc_version [==[${PROJECT_VERSION}]==])
  foreach(pc_name IN ITEMS tarvex tarvex_blas)
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/\${pc_name}.pc.in\"
      \"${PROJECT_BINARY_DIR}/\${pc_name}.pc\" @ONLY)
  endforeach()"
  COMPONENT Development)
install(FILES ${PROJECT_BINARY_DIR}/tarvex.pc ${PROJECT_BINARY_DIR}/tarvex_blas.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# The licence, in a component of its own: a wheel carries it in its metadata instead.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT License)
