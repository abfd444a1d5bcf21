# `cpack -G DEB` from a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/package.sh): one package "calvoro" holding the add-on, its
# header and CMake package, the tool, the demo host and the demo files. Its
# dependencies come from the libraries the programs link (dpkg-shlibdeps),
# plus the fonts the reports are laid out with.
set(CPACK_PACKAGE_NAME calvoro)
set(CPACK_PACKAGE_VENDOR "Calvoro")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reports add-on for desktop business applications")
set(CPACK_PACKAGE_CONTACT "Calvoro developers <calvoro@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's own shlibs entry, and ldconfig run on install and removal.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
# libpq and libxlsxwriter are loaded at run time, not linked: the shlibs
# scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libpq5, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description (the summary above is its first line).
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A host application loads the add-on library and gains a reports menu\n"
  "(Rapoarte): predefined reports over the Paradox tables of its data\n"
  "directory, a report designer, preview, print and export to PDF, HTML and\n"
  "CSV.\n"
  ".\n"
  "This package holds the library with its header, CMake package and\n"
  "pkg-config file, the calvoro command-line tool that runs reports headless,\n"
  "the calvoro-host demo host, and demo reports over demo data.")
# ldconfig runs through a trigger, not from the maintainer scripts CPack
# would otherwise write.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
  ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
  ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)

# Debian wants a copyright file and a compressed changelog in docdir.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/copyright COPYONLY)
set(_calvoro_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${_calvoro_changelog} @ONLY)
if(CALVORO_GZIP)
  add_custom_command(OUTPUT ${_calvoro_changelog}.gz
    COMMAND ${CALVORO_GZIP} -9nc ${_calvoro_changelog} > ${_calvoro_changelog}.gz
    DEPENDS ${_calvoro_changelog} COMMENT "Compressing the package changelog")
  add_custom_target(calvoro_changelog ALL DEPENDS ${_calvoro_changelog}.gz)
  install(FILES ${_calvoro_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/calvoro.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME calvoro)

include(CPack)
