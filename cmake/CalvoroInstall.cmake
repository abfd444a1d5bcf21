# What `cmake --install` and `cpack -G DEB` add beside the targets' own
# install rules: the CMake package and pkg-config file for host developers,
# the manual pages, the README, and the Debian package's settings.
include(CMakePackageConfigHelpers)

# find_package(Calvoro): Calvoro::addon and CALVORO_ADDON_LIBRARY.
set(CALVORO_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Calvoro)
install(EXPORT CalvoroTargets NAMESPACE Calvoro:: DESTINATION ${CALVORO_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CalvoroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CalvoroConfig.cmake
  INSTALL_DESTINATION ${CALVORO_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CalvoroConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CalvoroConfig.cmake ${PROJECT_BINARY_DIR}/CalvoroConfigVersion.cmake
  DESTINATION ${CALVORO_CMAKEDIR})

# calvoro.pc, relative to its own folder so that the prefix may move.
file(RELATIVE_PATH _calvoro_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" _calvoro_pc_to_prefix "${_calvoro_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/calvoro.pc.in ${PROJECT_BINARY_DIR}/calvoro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/calvoro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Manual pages from the programs' --help, compressed as Debian wants them.
find_program(CALVORO_GZIP gzip)
set(_calvoro_man_dir ${PROJECT_BINARY_DIR}/man)
set(_calvoro_man_files)
foreach(_page IN ITEMS calvoro calvoro-host)
  if(_page STREQUAL "calvoro")
    set(_exe calvoro_tool)
  else()
    set(_exe calvoro_host)
  endif()
  set(_out ${_calvoro_man_dir}/${_page}.1)
  set(_commands COMMAND ${CMAKE_COMMAND} -DPROGRAM=${_page} -DEXE=$<TARGET_FILE:${_exe}> -DOUT=${_out}
    -DVERSION=${PROJECT_VERSION} -DDATADIR=${CMAKE_INSTALL_FULL_DATADIR}/calvoro
    -P ${PROJECT_SOURCE_DIR}/cmake/CalvoroManPage.cmake)
  if(CALVORO_GZIP)
    list(APPEND _commands COMMAND ${CALVORO_GZIP} -9nf ${_out})
    set(_out ${_out}.gz)
  endif()
  add_custom_command(OUTPUT ${_out} ${_commands}
    DEPENDS ${_exe} ${PROJECT_SOURCE_DIR}/cmake/CalvoroManPage.cmake
    COMMENT "Writing the manual page ${_page}(1)" VERBATIM)
  list(APPEND _calvoro_man_files ${_out})
endforeach()
add_custom_target(calvoro_man ALL DEPENDS ${_calvoro_man_files})
install(FILES ${_calvoro_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CalvoroPackaging)
