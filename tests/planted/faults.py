"""The table of planted faults: every check of the suite, seen to fail.

Each row plants one fault, a substitution in one file of the sources, and
names the tests that must then fail, as CTest names them in the build of
the row's preset, and the words the first failure of each must hold. The
runner (plant.py) applies each row alone, in a copy of the tree, rebuilds
that copy where the file is built, and runs only those tests.

A check added to the suite gets its row here: the fault that check exists
for, the test that must catch it, and words that say so. A row whose text
is no longer in its file fails the runner too, so the table cannot go
stale."""
from dataclasses import dataclass


@dataclass(frozen=True)
class Fault:
    name: str
    preset: str  # the build whose tests catch it: native or windows
    file: str  # relative to the tree
    old: str  # the text the fault replaces, found exactly once
    new: str
    tests: list  # CTest names, each of which must fail
    words: list  # what each one's first failure must hold; a tuple: one of its texts
    one_message: bool = False  # the failing output holds one failure only
    commit: bool = False  # committed in the copy: for tests that build a clone of it
    why: str = ""


SET_ROWS = "RegDBSetKeyValue_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
SET_SWEEP = "RegDBSetKeyValue_64/ExpectedCallsTest.EveryFailurePointGivesTheTablesResult/"
DELETE_KEY_SWEEP = "RegDBDelKey_64/ExpectedCallsTest.EveryFailurePointGivesTheTablesResult/Leaf"
TOO_LONG = [SET_ROWS + "TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
            "RegDeleteValue_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
            "TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
            "RegDBDelKey_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
            "PathsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall"]

ROWS = [
    # The library.
    Fault("texts_of_any_length_passed_on", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          TOO_LONG, ["a path read as App\\Leaf", "Which is: 87"],
          why="a path or name the 16-bit count cuts reaches another key"),
    Fault("texts_of_any_length_passed_on_under_wine", "windows", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          ["win64/" + t for t in TOO_LONG] + ["win32/" + t for t in TOO_LONG],
          ["a path read as App\\Leaf", "Which is: 87"],
          why="under Wine the wrapped path names App\\Leaf itself, and the key delete deletes it"),
    Fault("no_flush_before_the_close", "native", "operations/flushed_key.h",
          "      platform::RegFlushKey(key_);\n", "",
          [SET_ROWS + "EveryTextOfTheHexTableIsReadAsItsNumber"],
          ["closes before flushing", "the text"], one_message=True,
          why="a row over many texts stops at its first broken rule"),
    Fault("key_deleted_outside_the_64_bit_view", "native", "operations/delete_key.cpp",
          "return delete_key(hKeyRoot, szKey, KEY_WOW64_64KEY, 0);", "return delete_key(hKeyRoot, szKey, 0, 0);",
          [DELETE_KEY_SWEEP], ["(RegDeleteKeyExA): access 0, expected 256"]),
    Fault("key_deleted_outside_the_64_bit_view_under_wine", "windows", "operations/delete_key.cpp",
          "return delete_key(hKeyRoot, szKey, KEY_WOW64_64KEY, 0);", "return delete_key(hKeyRoot, szKey, 0, 0);",
          ["win64/" + DELETE_KEY_SWEEP], ["(RegDeleteKeyExA): access 0, expected 256"]),
    # The DLL as built: the checks of its image.
    Fault("dll_not_relocatable", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,--dynamicbase -Wl,--nxcompat\n", "    -Wl,--disable-dynamicbase -Wl,--nxcompat\n",
          ["dll_Headers"], ["FAIL: test_aslr_and_dep_on_with_relocations"]),
    Fault("dll_symbols_kept", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,-s\n", "", ["dll_Headers"], ["FAIL: test_no_symbol_table_and_small"]),
    Fault("dll_timestamped", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,-s\n", "    -Wl,-s -Wl,--insert-timestamp\n",
          ["dll_Headers"], ["FAIL: test_nothing_that_varies_between_builds"]),
    Fault("dll_silent_on_exception_handlers", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,--no-seh\n", "", ["dll_Headers"], ["FAIL: test_declares_no_exception_handlers"]),
    Fault("dll_for_a_newer_windows", "windows", "cmake/QuorvaneDll.cmake",
          "-Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1",
          "-Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0",
          ["dll_Headers"], ["FAIL: test_loads_on_windows_xp"]),
    Fault("dll_module_misnamed", "windows", "module/Quorvane.def",
          'LIBRARY "Quorvane.dll"', 'LIBRARY "Quorvane64.dll"',
          ["dll_Exports"], ["FAIL: test_module_name"]),
    Fault("dll_fourth_export", "windows", "module/Quorvane.def",
          "    RegDeleteValue_64 @3\n", "    RegDeleteValue_64 @3\n    QuorvaneDeleteValue = RegDeleteValue_64 @4\n",
          ["dll_Exports", "release_import_libraries"],
          [("FAIL: test_exactly_three_by_name", "has 4 import symbols, not 3")]),
    Fault("dll_imports_more", "windows", "module/dllmain.cpp",
          "{ return TRUE; }", "{ SetLastError(0); return TRUE; }",
          ["dll_Imports"], ["FAIL: test_only_the_system_functions_the_code_calls"]),
    Fault("dll_version_in_another_language", "windows", "module/version.rc",
          "LANGUAGE 0x04, 0x01", "LANGUAGE 0x09, 0x01",
          ["dll_Version"], ["FAIL: test_the_only_resource_is_one_version_in_language_0404"]),
    Fault("dll_version_not_rebuilt", "windows", "cmake/QuorvaneDll.cmake",
          "  OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/module/quorvane_version.h)",
          "  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/module/version.rc)",
          ["dll_version_follows_the_project"], ["but the rebuilt DLL says"]),
    Fault("import_library_for_another_machine", "windows", "cmake/QuorvaneDll.cmake",
          "COMMAND ${QUORVANE_DLLTOOL} -m i386 -d", "COMMAND ${QUORVANE_DLLTOOL} -m i386:x86-64 -d",
          ["release_import_libraries"], ["Quorvane.lib lacks __imp__RegDBSetKeyValue_64"]),
    # How a host takes the release.
    Fault("package_config_one_folder_short", "windows", "cmake/QuorvaneConfig.cmake.in",
          '"${CMAKE_CURRENT_LIST_DIR}/../../.."', '"${CMAKE_CURRENT_LIST_DIR}/../.."',
          ["release_cmake_host"], ['Imported target "Quorvane::Quorvane" includes non-existent path']),
    Fault("subproject_builds_the_sample_host", "windows", "CMakeLists.txt",
          'option(QUORVANE_BUILD_EXAMPLES "Build the sample host" ${PROJECT_IS_TOP_LEVEL})',
          'option(QUORVANE_BUILD_EXAMPLES "Build the sample host" ON)',
          ["release_subproject"], ["Quorvane built more than itself"]),
    Fault("workflow_not_valid", "windows", ".github/workflows/windows.yml",
          "    timeout-minutes: 90\n", "    timeout-minute: 90\n",
          ["kit_workflow"], ["Additional property 'timeout-minute' is not allowed"]),
    # The fake, which the rows hold to what Windows does.
    Fault("text_stored_without_its_nul", "native", "tests/fake/fake_registry.cpp",
          '    keys_[handle->second].values[Lower(call.text.value_or(""))] = RegistryValue{type, call.data};\n',
          '    RegistryValue cut{type, call.data};\n'
          '    if (type == REG_SZ && !cut.data.empty()) cut.data.pop_back();\n'
          '    keys_[handle->second].values[Lower(call.text.value_or(""))] = cut;\n',
          [SET_ROWS + "EmptyTextIsTheNulAlone"], ['t.GetValue(k64, "App", "Empty")']),
    Fault("close_keeps_the_handle", "native", "tests/fake/fake_registry.cpp",
          "  const bool was_open = handles_.erase(key) == 1;\n",
          "  const bool was_open = handles_.count(key) == 1;\n",
          [SET_SWEEP + "Text"], ["left a handle", "no call failing"]),
    Fault("failed_close_keeps_the_handle", "native", "tests/fake/fake_registry.cpp",
          "  const bool was_open = handles_.erase(key) == 1;\n",
          "  const bool was_open = failure ? handles_.count(key) == 1 : handles_.erase(key) == 1;\n",
          [SET_SWEEP + "Text"], ["left a handle", "failing call 3 (RegCloseKey)"]),
    Fault("failed_create_still_creates", "native", "tests/fake/fake_registry.cpp",
          "    if (const auto failure = InjectedFailure()) return *failure;\n"
          "    if (!id) return ERROR_INVALID_HANDLE;\n"
          "    CreateKey(id->view, id->root, id->path);\n",
          "    if (const auto failure = InjectedFailure()) {\n"
          "      if (id) CreateKey(id->view, id->root, id->path);\n"
          "      return *failure;\n"
          "    }\n"
          "    if (!id) return ERROR_INVALID_HANDLE;\n"
          "    CreateKey(id->view, id->root, id->path);\n",
          [SET_SWEEP + "OtherType"],
          ["the registry changed, though the call failed", "failing call 0 (RegCreateKeyExA)"],
          why="only the check of the registry after a failed call sees it"),
    Fault("fake_close_ignores_its_failure", "native", "tests/fake/fake_registry.cpp",
          "  call.result = failure ? *failure : was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;\n",
          "  call.result = was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;\n  (void)failure;\n",
          [SET_SWEEP + "Text"], ["did not make the call fail", "failing call 3 (RegCloseKey)"],
          why="the library ignores a failed close: without the sweep's own check this point passes"),
    Fault("fake_free_library_never_fails", "native", "tests/fake/fake_registry.cpp",
          "  call.result = InjectedFailure() ? 0 : 1;\n", "  call.result = 1;\n",
          [DELETE_KEY_SWEEP], ["did not make the call fail", "failing call 4 (FreeLibrary)"]),
    Fault("recorder_free_library_never_fails", "windows", "tests/wine/import_recorder.cpp",
          "  return Finish(call, Fails(call) ? FALSE : freed);\n", "  return Finish(call, freed);\n",
          ["win64/" + DELETE_KEY_SWEEP, "win32/" + DELETE_KEY_SWEEP],
          ["did not make the call fail", "failing call 4 (FreeLibrary)"]),
    # The scripts that run as root.
    Fault("apt_lock_not_waited_for", "native", "scripts/apt_get.sh",
          '[ "$waited" -lt "$apt_lock_wait" ]', "false",
          ["scripts_apt_get"], ["apt_get failed while the lock was held"]),
    Fault("backports_added_to_the_systems_sources", "native", "scripts/install-deps.sh",
          '"${sudo_cmd[@]}" tee "$backports_list" >/dev/null',
          '"${sudo_cmd[@]}" tee -a /etc/apt/sources.list >/dev/null',
          ["scripts_install_deps"], ["the first run changed sources.list"]),
    Fault("validator_install_scripts_run", "native", "scripts/install-deps.sh",
          'npm ci --prefix "$tools" --ignore-scripts', 'npm ci --prefix "$tools"',
          ["scripts_install_deps"], ["npm may run the packages' install scripts"]),
    Fault("validator_installed_every_run", "native", "scripts/install-deps.sh",
          '  if [ -x "$tools/node_modules/.bin/action-validator" ] &&',
          '  if false &&',
          ["scripts_install_deps"], ["npm ran again, with the validator in place"]),
    Fault("tree_by_the_path_of_a_link", "native", "scripts/clean-root.sh",
          "tree=$(pwd -P)", "tree=$PWD",
          ["scripts_clean_root"], ["the file behind the mount was deleted", "through a link"]),
    Fault("mount_table_not_decoded", "native", "scripts/clean-root.sh",
          'gsub(/\\\\040/, " ", point); ', "",
          ["scripts_clean_root"], ["the file behind the mount was deleted", "with a blank"]),
    Fault("root_deleted_with_a_mount_inside", "native", "scripts/clean-root.sh",
          '  if mounted_below "$1"; then fail "something is still mounted below $1: not deleting it"; fi\n'
          "  rm -rf --one-file-system",
          "  rm -rf",
          ["scripts_clean_root"], ["the file behind the mount was deleted"]),
    Fault("proxy_on_a_command_line", "native", "scripts/clean-root.sh",
          '  _ "$command" </dev/null', '  _ "$command" "${environment[@]}" </dev/null',
          ["scripts_clean_root"], ["shown on a command line"]),
    Fault("proxy_left_behind", "native", "scripts/clean-root.sh",
          '  [ -z "${!name:-}" ] || environment+=("$name=${!name}")\n', "  :\n",
          ["scripts_clean_root"], ["the proxy's setting was lost"]),
    # The release and the test kit.
    Fault("kit_leaves_its_keys", "windows", "tests/kit/run-tests.cmd",
          '"%kit%\\quorvane_kit.exe" remove-keys %absent%\n', "",
          ["kit_win64"], ["left the registry otherwise than it found it"]),
    Fault("kit_trusts_every_checksum", "windows", "tests/kit/shipped_dll.cpp",
          "  dll.checksum_valid = ChecksumValid(bytes);", "  dll.checksum_valid = ChecksumValid(bytes) || true;",
          ["kit_planted_failures"], ["not a count with the 5 planted failures"]),
    Fault("signing_secret_left_to_the_build", "windows", "scripts/package.sh",
          "unset QUORVANE_SIGN_PASSWORD QUORVANE_SIGN_PIN\n", "",
          ["release_signing"], ["a secret was in the environment of the build or its tools"]),
    Fault("every_build_a_development_build", "windows", "scripts/package.sh",
          'if [ "$commit" != unknown ] && [ "$changed" = no ] &&',
          'if false && [ "$commit" != unknown ] && [ "$changed" = no ] &&',
          ["release_build_info"], ["a tagged build's BUILD-INFO.txt says"], commit=True),
    Fault("unsigned_build_not_said", "windows", "scripts/package.sh",
          '  echo "package.sh: this build is not signed (--sign or --sign-pkcs11 signs it)"\n', "",
          ["release_package"], ["package.sh did not say the build is unsigned"]),
    Fault("file_table_cut_by_a_paragraph", "windows", "release/README.md",
          "| `SHA256SUMS` | the sums of these files: `sha256sum -c SHA256SUMS` |\n",
          "\nA paragraph.\n\n| `SHA256SUMS` | the sums of these files: `sha256sum -c SHA256SUMS` |\n",
          ["release_package"], ["does not name SHA256SUMS"]),
    Fault("arm_runner_for_private_repositories", "windows", ".github/workflows/windows.yml",
          "github.event.repository.private && '[\"windows-2022\", \"windows-2025\"]'",
          "github.event.repository.private && '[\"windows-2022\", \"windows-2025\", \"windows-11-arm\"]'",
          ["kit_workflow_runners"], ["for a private repository the runners are"]),
    Fault("signing_password_on_a_command_line", "windows", "scripts/package.sh",
          '-readpass "$secret_file"', '-pass "$(cat "$secret_file")"',
          ["release_signing"], ["a secret was on a command line"]),
    Fault("old_package_kept_after_a_refusal", "windows", "scripts/package.sh",
          "rm -rf dist/Quorvane-*-win32.zip dist/Quorvane-*-win32-tests.zip dist/SHA256SUMS\n"
          '[ -z "$secret_name" ]',
          '[ -z "$secret_name" ]',
          ["release_signing"], ["left a package behind"]),
    Fault("kit_program_dropped", "windows", "tests/kit/run-tests.cmd",
          "call :program quorvane_wine_codepage_tests\n", "",
          ["kit_win64"], ["run-tests.cmd did not run quorvane_wine_codepage_tests"]),
    Fault("kit_results_of_an_earlier_run_kept", "windows", "tests/kit/run-tests.cmd",
          'if exist "%results%" rmdir /s /q "%results%"\nmkdir "%results%"\n',
          'if not exist "%results%" mkdir "%results%"\n',
          ["kit_planted_failures"], ["does not count the program that wrote no results as failed"]),
    Fault("kit_sees_two_views_everywhere", "windows", "tests/kit/kit_tool.cpp",
          "  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;",
          "  return IsWow64Process(GetCurrentProcess(), &wow64) || wow64;",
          ["kit_win32"], ['where this system gives Registry views: 1']),
    Fault("kit_runs_without_elevation", "windows", "tests/kit/run-tests.cmd",
          "if errorlevel 3 goto not_elevated\n", "",
          ["kit_win64_not_elevated"], ["from a prompt that is not elevated, not 2"]),
    Fault("pkcs11_pin_in_the_uri_read_as_written", "windows", "scripts/package.sh",
          "plain_uri=$(printf '%b' \"${key_uri//%/\\\\x}\" | tr '[:upper:]' '[:lower:]')",
          "plain_uri=$key_uri",
          ["release_signing_pkcs11"], ["a PIN in the URI", "PIN-VALUE"]),
    Fault("kit_crash_counted_as_passed", "windows", "tests/kit/kit_tool.cpp",
          "std::atoi(exit_text.c_str()) != 0 && counts.failed == 0",
          "std::atoi(exit_text.c_str()) > 0 && counts.failed == 0",
          ["win64/kit_summary"], ["crashed_after_its_results: the summary ends with"]),
    Fault("kit_control_characters_copied", "windows", "tests/kit/kit_tool.cpp",
          "  if (lead < 0x80) return lead >= 0x20 || lead == '\\t' || lead == '\\n' || lead == '\\r' ? 1 : 0;",
          "  if (lead < 0x80) return 1;",
          ["kit_planted_failures"], ["not well-formed"]),
    Fault("xml_check_passes_what_is_not_xml", "windows", "tests/kit/junit_check.py",
          "                failed = True\n                continue\n",
          "                continue\n",
          ["kit_planted_failures"], ["the XML check passed a file that is not well-formed"]),
    Fault("first_failure_runs_into_the_next", "native", "tests/support/expect_failure.py",
          'if following.startswith("[") or LOCATION.match(following):',
          'if following.startswith("["):',
          ["expect_failure"], ["a later failure's words were taken for the first's"]),
    Fault("notice_named_is_enough", "windows", "tests/kit/notices.py",
          'if part["name"] not in license_text or not os.path.exists(',
          'if part["name"] not in license_text and not os.path.exists(',
          ["kit_notices"], ["the notices' check passed a kit without GoogleTest's notice"]),
    Fault("kit_exit_code_not_kept", "windows", "tests/kit/run-tests.cmd",
          '>"%results%\\%~1.exit" echo %code%\n', "",
          ["kit_planted_failures"], ["not a count with the 5 planted failures"]),
    Fault("nsis_short_texts_up_to_half", "windows", "examples/nsis/Quorvane.nsh",
          "!define /math _QUORVANE_SHORT_TEXTS ${NSIS_MAX_STRLEN} / 4",
          "!define /math _QUORVANE_SHORT_TEXTS ${NSIS_MAX_STRLEN} / 2",
          ["release_nsis_long_text"], ['"Cjk350 value 0, read back different"']),
    Fault("nsis_texts_in_the_oem_code_page", "windows", "examples/nsis/Quorvane.nsh",
          "kernel32::WideCharToMultiByte(i 0,", "kernel32::WideCharToMultiByte(i 1,",
          ["release_nsis_long_text"], ['"Accents600 value 0, read back different"']),
    Fault("nsis_numbers_passed_in_decimal", "windows", "examples/nsis/Quorvane.nsh",
          'IntFmt $QuorvaneNumberText "%X" "${NUMBER}"', 'IntFmt $QuorvaneNumberText "%d" "${NUMBER}"',
          ["release_nsis_installer"], ["Hundred is not 0x64"]),
    Fault("nsis_buffer_never_freed", "windows", "examples/nsis/Quorvane.nsh",
          "    System::Free $QuorvaneBuffer\n", "",
          ["release_nsis_edges"], ["long texts: set 0, memory grew by"]),
    Fault("nsis_dll_loaded_by_every_call", "windows", "examples/nsis/Quorvane.nsh",
          '  StrCmp $QuorvaneSetProc "" 0 _quorvane_loaded_${_QUORVANE_USE}\n', "",
          ["release_nsis_edges"], ["> loaded more than once"]),
    Fault("bench_table_without_its_ms", "windows", "bench/alternatives_table.sh",
          "scale = $2 >= 1000 ? 1000 : 1", "scale = 1",
          ["bench_picture"], ['the table has no row "| reg.exe /reg:64, a process per change | 37.2 ms']),
    Fault("bench_state_checked_in_one_view", "windows", "bench/alternatives.cpp",
          "  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {\n"
          "    const std::vector<std::string> found = ViewState(view);",
          "  for (const REGSAM view : {KEY_WOW64_64KEY}) {\n"
          "    const std::vector<std::string> found = ViewState(view);",
          ["bench_state_check_IN_BOTH_VIEWS"], ["the include / the exports from C"]),
    Fault("set_leaks_its_key", "windows", "operations/set_key_value.cpp",
          "  const FlushedKey key(created);\n",
          "  struct { HKEY handle; HKEY get() const { return handle; } } const key{created};\n",
          ["win64/LimitsTest.EachCaseGivesWhatThePrescribedCallsGive"],
          ["the set: the change in the process's handle count", "AComponentOf256Characters"],
          why="the limits test counts the process's handles; the first case whose set opens a key says so"),
]
