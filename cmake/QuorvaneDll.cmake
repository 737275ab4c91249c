# Quorvane.dll: PE32, no language runtime, only kernel32 and advapi32
# imported, the same bytes from every clean build of a commit.

find_program(QUORVANE_PYTHON NAMES python3 REQUIRED)
# An MSVC-style import library, for hosts linked with link.exe or lld-link.
find_program(QUORVANE_DLLTOOL NAMES llvm-dlltool)

# The way every runtime-free DLL of the project is compiled and linked: our
# own DllMain as the entry point, nothing from the C or C++ runtime, ASLR
# and DEP on, loadable on XP, and a PE checksum, which GNU ld writes. No
# timestamp or build path goes into any file the project builds for
# Windows (CMakeLists.txt).
function(quorvane_bare_dll target)
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:
      -Os
      -fno-exceptions -fno-rtti
      -fno-asynchronous-unwind-tables -fno-unwind-tables
      -fno-stack-protector -fno-stack-check -mno-stack-arg-probe
      # Keeps GCC from turning a loop into a call to memset, memcpy or strlen,
      # none of which is there to link against.
      -fno-tree-loop-distribute-patterns
      -ffunction-sections -fdata-sections
      -fno-ident
    >)
  target_link_options(${target} PRIVATE
    -nostdlib -nostartfiles
    -Wl,--entry,_DllMain@12
    -Wl,--gc-sections
    -Wl,-s
    -Wl,--dynamicbase -Wl,--nxcompat
    # There are no exception handlers. A 32-bit image must say so or carry a
    # SafeSEH table, and scanners reject one that does neither.
    -Wl,--no-seh
    # Loads on Windows XP and everything after it.
    -Wl,--subsystem,windows -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1
    -Wl,--major-os-version,5 -Wl,--minor-os-version,1
  )
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# What a release ships, and no more, which scripts/package.sh builds: the
# target quorvane_shipped, made of each target whose files are installed.
# A target installed without it is missing when the release is installed.
#   quorvane_ships(TARGET...)
add_custom_target(quorvane_shipped)
function(quorvane_ships)
  add_dependencies(quorvane_shipped ${ARGN})
endfunction()

configure_file(module/version.h.in ${PROJECT_BINARY_DIR}/module/quorvane_version.h @ONLY)
# windres reports no dependencies of its own: without this, a new version
# would not reach the resource of a tree that was built before.
set_source_files_properties(module/version.rc PROPERTIES
  OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/module/quorvane_version.h)

add_library(Quorvane SHARED
  ${QUORVANE_OPERATIONS}
  module/dllmain.cpp
  module/Quorvane.def
  module/version.rc
)
quorvane_bare_dll(Quorvane)
set_target_properties(Quorvane PROPERTIES OUTPUT_NAME Quorvane)
target_include_directories(Quorvane
  PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/module
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_compile_definitions(Quorvane PRIVATE QUORVANE_BUILDING)
target_link_libraries(Quorvane PRIVATE kernel32 advapi32)
quorvane_ships(Quorvane)

if(QUORVANE_DLLTOOL)
  set(QUORVANE_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/Quorvane.lib)
  add_custom_command(OUTPUT ${QUORVANE_MSVC_IMPORT_LIBRARY}
    COMMAND ${QUORVANE_DLLTOOL} -m i386 -d ${PROJECT_SOURCE_DIR}/module/Quorvane.def
            -l ${QUORVANE_MSVC_IMPORT_LIBRARY}
    DEPENDS module/Quorvane.def
    VERBATIM)
  add_custom_target(QuorvaneMsvcImportLibrary ALL DEPENDS ${QUORVANE_MSVC_IMPORT_LIBRARY})
  quorvane_ships(QuorvaneMsvcImportLibrary)
endif()

# The release's layout, which scripts/package.sh zips. A host that builds
# Quorvane as its subproject installs none of it unless it asks.
option(QUORVANE_INSTALL "Install the release's files" ${PROJECT_IS_TOP_LEVEL})
if(QUORVANE_INSTALL)
  include(CMakePackageConfigHelpers)
  install(TARGETS Quorvane RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
  install(FILES include/quorvane.h DESTINATION include)
  install(FILES module/Quorvane.def DESTINATION lib)
  if(QUORVANE_DLLTOOL)
    install(FILES ${QUORVANE_MSVC_IMPORT_LIBRARY} DESTINATION lib)
  endif()
  configure_file(cmake/QuorvaneConfig.cmake.in ${PROJECT_BINARY_DIR}/QuorvaneConfig.cmake @ONLY)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorvaneConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/QuorvaneConfig.cmake
                ${PROJECT_BINARY_DIR}/QuorvaneConfigVersion.cmake
          DESTINATION lib/cmake/Quorvane)
  install(FILES nsis/Quorvane.nsh DESTINATION nsis)
  install(FILES inno/Quorvane.iss DESTINATION inno)
  # Each builds from the unpacked zip as it stands.
  install(FILES examples/sample_host.c DESTINATION examples)
  install(FILES examples/nsis/example.nsi DESTINATION examples/nsis)
  install(FILES examples/inno/example.iss DESTINATION examples/inno)
  install(FILES LICENSE CHANGELOG.md SECURITY.md release/README.md DESTINATION .)
endif()
