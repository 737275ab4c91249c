# A test that fails when a source file is not as .clang-format lays it out.
find_program(QUORVANE_CLANG_FORMAT NAMES clang-format clang-format-14)
if(QUORVANE_CLANG_FORMAT)
  file(GLOB_RECURSE quorvane_formatted_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
    ${PROJECT_SOURCE_DIR}/examples/*.c
    ${PROJECT_SOURCE_DIR}/harness/*.cpp ${PROJECT_SOURCE_DIR}/harness/*.h
    ${PROJECT_SOURCE_DIR}/include/*.h
    ${PROJECT_SOURCE_DIR}/module/*.cpp
    ${PROJECT_SOURCE_DIR}/operations/*.cpp ${PROJECT_SOURCE_DIR}/operations/*.h
    ${PROJECT_SOURCE_DIR}/platform/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.c ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h)
  add_test(NAME clang_format
           COMMAND ${QUORVANE_CLANG_FORMAT} --dry-run --Werror ${quorvane_formatted_sources})
endif()
