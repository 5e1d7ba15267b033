# The Python module, for Debian's own interpreter (not one from PATH, which may be another),
# with the core linked in statically so that it imports from wherever it is installed.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module)
find_package(pybind11 CONFIG QUIET)
if(NOT Python3_FOUND OR NOT pybind11_FOUND)
    message(STATUS "Python module not built: python3-dev and pybind11-dev are needed")
    return()
endif()

pybind11_add_module(glyphor_python MODULE python/glyphor_module.cpp python/video_scan.cpp)
# A package whose __init__ is the extension itself, so that its stubs and py.typed sit beside
# it while the module keeps the one name glyphor (which pickled results refer to).
set_target_properties(glyphor_python PROPERTIES
    OUTPUT_NAME __init__ LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python/glyphor)
set(GLYPHOR_PYTHON_FILES ${PROJECT_SOURCE_DIR}/python/glyphor/__init__.pyi
                         ${PROJECT_SOURCE_DIR}/python/glyphor/py.typed)
add_custom_command(TARGET glyphor_python POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLYPHOR_PYTHON_FILES}
            ${PROJECT_BINARY_DIR}/python/glyphor)
# The API's headers only; the core comes in as a library file, without its include folders.
target_include_directories(glyphor_python PRIVATE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
target_compile_definitions(glyphor_python PRIVATE GLYPHOR_STATIC_DEFINE)
add_dependencies(glyphor_python glyphor_core)
# The video library's frame source and scan, over FFmpeg, ahead of the core it calls.
target_link_libraries(glyphor_python PRIVATE glyphor_video
    $<TARGET_FILE:glyphor_core> ${GLYPHOR_CORE_LIBRARIES})

# Where the interpreter looks below the prefix installed to: Debian's own folder for /usr,
# the version's site folder elsewhere. Known only when installing.
set(GLYPHOR_PYTHON_VERSION ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(site lib/python3/dist-packages)
    else()
        set(site lib/python${GLYPHOR_PYTHON_VERSION}/dist-packages)
    endif()
    file(INSTALL \"$<TARGET_FILE:glyphor_python>\" ${GLYPHOR_PYTHON_FILES}
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${site}/glyphor\")
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${site}/glyphor/$<TARGET_FILE_NAME:glyphor_python>\")
    endif()
" COMPONENT python)

if(GLYPHOR_TESTS AND GLYPHOR_BUILD_APP)
    add_test(NAME python_module
             COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                     ${PROJECT_SOURCE_DIR}/tests/python)
    set_tests_properties(python_module PROPERTIES ENVIRONMENT
        "PYTHONPATH=${PROJECT_BINARY_DIR}/python;GLYPHOR_CLI=$<TARGET_FILE:glyphor-cli>;QRENCODE=${QRENCODE}")
    # Builds the package anew for each Python: long, and only beside the plain build.
    if(NOT GLYPHOR_SANITIZE)
        add_test(NAME python_pip_install
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/python/pip_install_test.sh
                         ${PROJECT_SOURCE_DIR})
        # The longest test, started first. Two compile jobs, but most of its time goes to one
        # process at a time (venvs, pip, configuring, the module's tests), so it counts as one
        # and the other tests run beside it.
        set_tests_properties(python_pip_install PROPERTIES TIMEOUT 1200 COST 200
            ENVIRONMENT "GLYPHOR_BUILD_JOBS=2;GLYPHOR_CLI=$<TARGET_FILE:glyphor-cli>;QRENCODE=${QRENCODE}")
        # The library's compile commands shared with the other builds from the source tree.
        set_property(TEST python_pip_install APPEND PROPERTY FIXTURES_REQUIRED library_build)
        set_property(TEST python_pip_install APPEND PROPERTY
            ENVIRONMENT ${GLYPHOR_LIBRARY_BUILD_ENVIRONMENT})
    endif()
endif()
if(TEST installed_tree)
    set_property(TEST installed_tree APPEND PROPERTY
        ENVIRONMENT "GLYPHOR_PYTHON=${Python3_EXECUTABLE}")
endif()
