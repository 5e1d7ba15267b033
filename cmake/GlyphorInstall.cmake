# Install rules: the library (headers, shared and static, CMake package, pkg-config file), the
# programs and their desktop files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS glyphor_shared glyphor_core EXPORT GlyphorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/glyphor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_BINARY_DIR}/include/glyphor/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glyphor)

set(GLYPHOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Glyphor)
install(EXPORT GlyphorTargets NAMESPACE Glyphor:: DESTINATION ${GLYPHOR_CMAKE_DIR})
configure_package_config_file(cmake/GlyphorConfig.cmake.in
    ${PROJECT_BINARY_DIR}/GlyphorConfig.cmake INSTALL_DESTINATION ${GLYPHOR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GlyphorConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/GlyphorConfig.cmake
              ${PROJECT_BINARY_DIR}/GlyphorConfigVersion.cmake
        DESTINATION ${GLYPHOR_CMAKE_DIR})

# The prefix is the one installed to, known only when installing (--prefix, a package).
install(CODE "
    set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc_libdir \"${CMAKE_INSTALL_LIBDIR}\")
    set(pc_includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(pc_version \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/data/glyphor.pc.in\"
                   \"${PROJECT_BINARY_DIR}/install/glyphor.pc\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/install/glyphor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET glyphor-cli)
    install(TARGETS glyphor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET glyphor)
    install(TARGETS glyphor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(GLYPHOR_TESTS AND GLYPHOR_BUILD_APP AND NOT GLYPHOR_SANITIZE)
    add_test(NAME installed_tree
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/installed_tree_test.sh
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endif()
