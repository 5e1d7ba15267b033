# The installed program's files: desktop entry, AppStream metadata, manual pages, bash
# completion and the icon, drawn from a symbol of our own encoder at build time.
set(GLYPHOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(GLYPHOR_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
add_executable(make_icons src/tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE glyphor_core)
set(GLYPHOR_ICON_FILES ${GLYPHOR_ICON_DIR}/glyphor.svg)
foreach(size ${GLYPHOR_ICON_SIZES})
    list(APPEND GLYPHOR_ICON_FILES ${GLYPHOR_ICON_DIR}/glyphor-${size}.png)
endforeach()
add_custom_command(OUTPUT ${GLYPHOR_ICON_FILES}
    COMMAND make_icons ${GLYPHOR_ICON_DIR} ${GLYPHOR_ICON_SIZES}
    DEPENDS make_icons VERBATIM)

# Manual pages go compressed, without a time stamp, as Debian has them.
set(GLYPHOR_MAN_FILES)
foreach(page glyphor.1 glyphor-cli.1)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/data/${page})
    list(APPEND GLYPHOR_MAN_FILES ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(glyphor_data ALL DEPENDS ${GLYPHOR_ICON_FILES} ${GLYPHOR_MAN_FILES})

install(FILES data/org.glyphor.Glyphor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT programs)
install(FILES data/org.glyphor.Glyphor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT programs)
install(FILES ${GLYPHOR_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES data/glyphor-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME glyphor-cli COMPONENT programs)
install(FILES ${GLYPHOR_ICON_DIR}/glyphor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
foreach(size ${GLYPHOR_ICON_SIZES})
    install(FILES ${GLYPHOR_ICON_DIR}/glyphor-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME glyphor.png COMPONENT programs)
endforeach()

if(GLYPHOR_TESTS AND NOT GLYPHOR_SANITIZE)
    add_test(NAME data_files
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/data_files_test.sh
                     ${PROJECT_SOURCE_DIR} ${GLYPHOR_ICON_DIR})
endif()
