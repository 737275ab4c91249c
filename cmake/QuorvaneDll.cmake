# Quorvane.dll: PE32, no language runtime, only kernel32 and advapi32
# imported, the same bytes from every clean build of a commit.

# The way every runtime-free DLL of the project is compiled and linked: our
# own DllMain as the entry point, nothing from the C or C++ runtime, no
# timestamp or build path in the file, ASLR and DEP on, loadable on XP.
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
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.
    >)
  target_link_options(${target} PRIVATE
    -nostdlib -nostartfiles
    -Wl,--entry,_DllMain@12
    -Wl,--gc-sections
    -Wl,-s
    -Wl,--no-insert-timestamp
    -Wl,--dynamicbase -Wl,--nxcompat
    # Loads on Windows XP and everything after it.
    -Wl,--subsystem,windows -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1
    -Wl,--major-os-version,5 -Wl,--minor-os-version,1
  )
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

add_library(Quorvane SHARED
  ${QUORVANE_OPERATIONS}
  module/dllmain.cpp
  module/Quorvane.def
  module/version.rc
)
quorvane_bare_dll(Quorvane)
set_target_properties(Quorvane PROPERTIES OUTPUT_NAME Quorvane)
target_include_directories(Quorvane
  PRIVATE ${PROJECT_SOURCE_DIR}
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_libraries(Quorvane PRIVATE kernel32 advapi32)

install(TARGETS Quorvane RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES include/quorvane.h DESTINATION include)
