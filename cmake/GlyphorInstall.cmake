# Install rules: the library (headers, shared and static, CMake package, pkg-config file) and
# the programs. Each file belongs to the component of the Debian package it goes into:
# library (the shared library), development (what building against it needs), programs
# (the dialog, glyphor-cli and their data files) and python (the module).
include(CMakePackageConfigHelpers)

install(TARGETS glyphor_shared glyphor_core EXPORT GlyphorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The archive's debug information would be most of the development package; the shared
# library's is stripped the same way.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:glyphor_core>\")
    endif()
" COMPONENT development)
# The video library is built for the programs only and not installed; nor is its interface.
install(DIRECTORY include/glyphor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
        PATTERN video EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/include/glyphor/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glyphor COMPONENT development)

set(GLYPHOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Glyphor)
install(EXPORT GlyphorTargets NAMESPACE Glyphor:: DESTINATION ${GLYPHOR_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(cmake/GlyphorConfig.cmake.in
    ${PROJECT_BINARY_DIR}/GlyphorConfig.cmake INSTALL_DESTINATION ${GLYPHOR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GlyphorConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/GlyphorConfig.cmake
              ${PROJECT_BINARY_DIR}/GlyphorConfigVersion.cmake
        DESTINATION ${GLYPHOR_CMAKE_DIR} COMPONENT development)

# The prefix is the one installed to, known only when installing (--prefix, a package).
install(CODE "
    set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc_libdir \"${CMAKE_INSTALL_LIBDIR}\")
    set(pc_includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(pc_version \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/data/glyphor.pc.in\"
                   \"${PROJECT_BINARY_DIR}/install/glyphor.pc\" @ONLY)
" COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/install/glyphor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(TARGET glyphor-cli)
    install(TARGETS glyphor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endif()
if(TARGET glyphor)
    install(TARGETS glyphor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endif()

if(GLYPHOR_TESTS AND GLYPHOR_BUILD_APP AND NOT GLYPHOR_SANITIZE)
    add_test(NAME installed_tree
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/installed_tree_test.sh
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(installed_tree PROPERTIES RESOURCE_LOCK build_tree_install)
endif()
