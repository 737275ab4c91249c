# A test that fails when a source file is not as .clang-format lays it out.
# Versions of clang-format lay the same code out differently, so the check
# holds with the version the sources were laid out with, and is skipped,
# saying so, with any other.
set(QUORVANE_CLANG_FORMAT_MAJOR 14)
find_program(QUORVANE_CLANG_FORMAT NAMES clang-format-${QUORVANE_CLANG_FORMAT_MAJOR} clang-format)
if(QUORVANE_CLANG_FORMAT)
  execute_process(COMMAND ${QUORVANE_CLANG_FORMAT} --version OUTPUT_VARIABLE version_text)
  string(REGEX MATCH "version ([0-9]+)" version_text "${version_text}")
  file(GLOB_RECURSE quorvane_formatted_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
    ${PROJECT_SOURCE_DIR}/examples/*.c
    ${PROJECT_SOURCE_DIR}/harness/*.cpp ${PROJECT_SOURCE_DIR}/harness/*.h
    ${PROJECT_SOURCE_DIR}/include/*.h
    ${PROJECT_SOURCE_DIR}/module/*.cpp
    ${PROJECT_SOURCE_DIR}/operations/*.cpp ${PROJECT_SOURCE_DIR}/operations/*.h
    ${PROJECT_SOURCE_DIR}/platform/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.c ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h)
  if(CMAKE_MATCH_1 STREQUAL QUORVANE_CLANG_FORMAT_MAJOR)
    add_test(NAME clang_format
             COMMAND ${QUORVANE_CLANG_FORMAT} --dry-run --Werror ${quorvane_formatted_sources})
  else()
    add_test(NAME clang_format
             COMMAND sh -c "echo 'skipped: clang-format ${CMAKE_MATCH_1} lays code out otherwise than ${QUORVANE_CLANG_FORMAT_MAJOR}, which the sources follow'; exit 77")
    set_tests_properties(clang_format PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()
