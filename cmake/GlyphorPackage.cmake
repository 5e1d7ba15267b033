# `cpack -G DEB`: one Debian package per component, so that each user takes only what they
# need: libglyphor2 (the shared library), libglyphor-dev (headers, static library, CMake
# package, glyphor.pc), glyphor (the dialog, glyphor-cli and their data files) and
# python3-glyphor (the module, with the core linked in). Depends come from dpkg-shlibdeps
# and from each other; the development files also need what a static link or glyphor.pc
# asks for.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog)
add_custom_target(glyphor_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)

set(GLYPHOR_SOVERSION ${PROJECT_VERSION_MAJOR})
set(glyphor_packages library libglyphor${GLYPHOR_SOVERSION} development libglyphor-dev)
if(GLYPHOR_BUILD_APP)
    list(APPEND glyphor_packages programs glyphor)
endif()
if(TARGET glyphor_python)
    list(APPEND glyphor_packages python python3-glyphor)
endif()
set(CPACK_COMPONENTS_ALL)
while(glyphor_packages)
    list(POP_FRONT glyphor_packages component package)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    # Every package carries the copyright and the changelog under its own name; a plain
    # install has them once, under the project's.
    if(package STREQUAL glyphor)
        set(only_packaged)
    else()
        set(only_packaged EXCLUDE_FROM_ALL)
    endif()
    install(FILES data/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component}
            ${only_packaged})
endwhile()
if(NOT GLYPHOR_BUILD_APP)
    install(FILES data/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glyphor COMPONENT development)
endif()
install(FILES data/debian/libglyphor${GLYPHOR_SOVERSION}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME libglyphor${GLYPHOR_SOVERSION}
        COMPONENT library EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME glyphor)
set(CPACK_PACKAGE_VENDOR "The Glyphor developers")
set(CPACK_PACKAGE_CONTACT "The Glyphor developers <glyphor@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Files the build tree has, so that dpkg-shlibdeps finds libglyphor.so.2 there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "QR Code maker and reader - shared library
The Glyphor library makes QR Code symbols (versions 1 to 40, every error
correction level, numeric, alphanumeric, byte, Kanji and Hanzi modes, ECI,
GS1 and structured append) and reads them back from BMP, PNG and JPEG
pictures or pixels in memory.
.
This package holds the shared library libglyphor.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "QR Code maker and reader - development files
The Glyphor library makes QR Code symbols and reads them back from pictures
or pixels in memory.
.
This package holds the headers, the static library, the CMake package
(find_package(Glyphor)) and the pkg-config file glyphor.pc.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# A static link and glyphor.pc's Requires.private need these.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libpng-dev, libjpeg-dev, libgif-dev, libwebp-dev, libtiff-dev")
# Nothing in it is an executable, so dpkg-shlibdeps has nothing to look at.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "QR Code maker and reader
Glyphor makes QR Code symbols from a text or a business card and reads them
back from BMP, PNG and JPEG pictures, the clipboard or the screen.
.
This package holds the dialog program glyphor and the command glyphor-cli.")
set(CPACK_COMPONENT_PROGRAMS_DEPENDS library)

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "QR Code maker and reader - Python 3 module
The Glyphor library makes QR Code symbols and reads them back from pictures
or NumPy arrays.
.
This package holds the Python 3 module glyphor, with the library built in.")
if(TARGET glyphor_python)
    # The module is built for this one interpreter version.
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${GLYPHOR_PYTHON_VERSION}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-pil")
endif()
include(CPack)

find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB AND GLYPHOR_TESTS AND GLYPHOR_BUILD_APP AND NOT GLYPHOR_SANITIZE)
    add_test(NAME debian_package
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/debian_package_test.sh
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    # cpack and `cmake --install` both run the build tree's install scripts, which write
    # files into the build tree: one at a time, beside the other tests. Started early, as one
    # of the longest.
    set_tests_properties(debian_package PROPERTIES RESOURCE_LOCK build_tree_install
                         TIMEOUT 600 COST 30)
endif()
