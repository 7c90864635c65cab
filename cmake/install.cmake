# What `make install` puts under the prefix, what `make uninstall` takes away again, and the
# Debian package `make package` builds of the same files.
include(GNUInstallDirs)

# Every file is in one component, so that the tests can install it all under a manifest of
# their own (install_manifest_ondrel.txt) and leave a user's install_manifest.txt alone.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME ondrel)

install(TARGETS ondrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual page takes the version from the project, which takes it from the program.
configure_file(${PROJECT_SOURCE_DIR}/doc/ondrel.1.in ${PROJECT_BINARY_DIR}/ondrel.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ondrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sessions name their files as examples/NAME, so they replay in a copy of this folder.
file(GLOB ONDREL_EXAMPLE_FILES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/examples/*.session ${PROJECT_SOURCE_DIR}/examples/*.txt)
install(FILES ${ONDREL_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# `cmake --build build --target uninstall`, with the DESTDIR of the install in the environment.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files of the last install")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondrel)
set(CPACK_PACKAGE_VENDOR "Ondrel developers")
set(CPACK_PACKAGE_CONTACT "Ondrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "menu-driven writer of POV-Ray and DKBTrace scene files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Ondrel writes scene files for the POV-Ray and DKBTrace ray tracers from menus and typed\n"
  "coordinates: boxes, cylinders, cones, spheres, pyramids, triangles, camera and lights,\n"
  "grouped into named CSG objects, and triangle meshes built from coordinate files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package is made of the one component, so that its install writes the component's
# manifest, not the install_manifest.txt of a user's `make install`.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ondrel;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the program links (libedit, libstdc++, libc, ...) become its Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The scene files are for POV-Ray; the program runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS povray)
include(CPack)
