# `cpack -G DEB`: one Debian package with the programs, the library, its headers and the
# Python module. Depends come from dpkg-shlibdeps, and python3 and NumPy for the module.
include(GNUInstallDirs)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog)
add_custom_target(glyphor_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES data/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glyphor)

set(CPACK_PACKAGE_NAME glyphor)
set(CPACK_PACKAGE_VENDOR "The Glyphor developers")
set(CPACK_PACKAGE_CONTACT "The Glyphor developers <glyphor@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QR Code maker and reader")
set(CPACK_PACKAGE_DESCRIPTION
    "Glyphor makes QR Code symbols from a text or a business card and reads them
back from BMP, PNG and JPEG pictures. This package holds the dialog program
glyphor, the command glyphor-cli, the C++ library libglyphor with its headers,
CMake package and pkg-config file, and the Python module glyphor.")
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Files the build tree has, so that dpkg-shlibdeps finds libglyphor.so.1 there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
if(TARGET glyphor_python)
    # The module is built for this one interpreter version.
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "python3 (>= ${GLYPHOR_PYTHON_VERSION}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pil")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB AND GLYPHOR_TESTS AND GLYPHOR_BUILD_APP AND NOT GLYPHOR_SANITIZE)
    add_test(NAME debian_package
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/debian_package_test.sh
                     ${PROJECT_BINARY_DIR})
    set_tests_properties(debian_package PROPERTIES RUN_SERIAL ON TIMEOUT 600)
endif()
