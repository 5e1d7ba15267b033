# The exported ABI against the baseline in abi/ (abigail-tools), the check's own rules, and a
# program built against the first public headers. The dumps need debug information; the
# sanitizers' runtime would stand between the loader and what these tests look at.
find_program(ABIDW abidw)
find_program(ABIDIFF abidiff)
if(GLYPHOR_SANITIZE)
    return()
endif()
add_test(NAME abi_old_consumer
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/abi/old_consumer_test.sh
                 ${PROJECT_SOURCE_DIR} $<TARGET_FILE:glyphor_shared>)
if(NOT ABIDW OR NOT ABIDIFF)
    message(STATUS "ABI checks not run: abigail-tools (abidw, abidiff) is needed")
    return()
endif()
add_test(NAME abi_check_rules
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/abi/check_rules_test.sh ${PROJECT_SOURCE_DIR})
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    add_test(NAME abi_baseline
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-abi.sh check
                     ${PROJECT_SOURCE_DIR}/abi/libglyphor.abi $<TARGET_FILE:glyphor_shared>
                     ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)
endif()
