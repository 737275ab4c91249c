"""The table of planted faults: every check of the suite, seen to fail.

Each row plants one fault, a substitution in one file of the sources, and
names the tests that must then fail, as the build's CTest lists them
(`ctest --show-only=json-v1`): by name, by Label or by a regular
expression (Matching), each of which must name a test of every preset the
row is planted in; and the words the first failure of each must hold, all
of its `all_of` and one at least of its `any_of`. Where the compiler is the
check, the row's build must fail, saying the words. The runner (plant.py)
applies each row alone, in a copy of the tree built with the row's preset,
rebuilds that copy, and runs only those tests.

A check added to the suite gets its row here: the fault that check exists
for, the test that must catch it, and words that say so. A row whose text
is no longer in its file, or whose tests CTest no longer lists, fails the
runner too, so the table cannot go stale. A test that no row names stands
in WITHOUT_A_ROW, with the reason it has none (reach_test.py holds the
table to that)."""
import re
from dataclasses import dataclass


@dataclass(frozen=True)
class Label:
    """The tests CTest lists with this label."""
    label: str

    def matches(self, test):
        return self.label in test.labels


@dataclass(frozen=True)
class Matching:
    """The tests whose CTest name, without GoogleTest's "  # GetParam() = ..."
    comment, the regular expression matches whole."""
    pattern: str

    def matches(self, test):
        return re.fullmatch(self.pattern, test.name) is not None


def in_every_tier(case):
    """A GoogleTest case as each tier of a build names it: alone in the
    native build, after its tier's folder (win64/, win32/) under Wine."""
    return Matching(r"([^/]+/)?" + re.escape(case))


def selects(selector, test):
    """Whether SELECTOR, a CTest name or one of the above, names TEST."""
    return selector == test.name if isinstance(selector, str) else selector.matches(test)


def presets_of(preset):
    """The builds PRESET names: "native", "windows", or both in a tuple."""
    return (preset,) if isinstance(preset, str) else tuple(preset)


@dataclass(frozen=True)
class Fault:
    name: str
    preset: object  # the builds whose tests catch it: "native", "windows", or both in a tuple
    file: str  # relative to the tree
    old: str  # the text the fault replaces, found exactly once
    new: str
    tests: list  # what names the tests that must fail: CTest names, Label or Matching; none: the
    # compiler is the check, and the words are in its output
    all_of: list = ()  # words each one's first failure must all hold
    any_of: list = ()  # words of which each one's first failure must hold one at least
    one_message: bool = False  # the failing output holds one failure only
    environment: tuple = ()  # (NAME, VALUE) pairs the row's tests get, to narrow their work
    # Its tests' labels say the rest: a test labelled "clones" builds a clone
    # of the tree, so the fault is committed in the copy; one labelled as in
    # NARROWED gets that environment too.
    why: str = ""
    control: bool = False  # the runner must find it NOT CAUGHT: the proof of the runner's verdict

    @property
    def presets(self):
        return presets_of(self.preset)


@dataclass(frozen=True)
class Exempt:
    """Tests that no row names, and why."""
    preset: object  # as a Fault's
    tests: list  # CTest names, Label or Matching
    why: str

    @property
    def presets(self):
        return presets_of(self.preset)



# The kit's rows test run-tests.cmd and the kit's own checks, not the cases
# of its programs or its figures: those programs' longest cases are left out
# of their kit runs (and of nothing else, such as the listing of a copy's
# tests), and its benchmark is short.
KIT_NARROWED = (("QUORVANE_KIT_GTEST_FILTER", "-LimitsTest.EachCaseGivesWhatThePrescribedCallsGive:"
                 "*EveryTextOfTheHexTableIsReadAsItsNumber*:ConcurrencyTest.*"),
                ("QUORVANE_KIT_BENCH_SECONDS", "0.5"))
# The environment each label gives a row's tests.
NARROWED = {"kit": KIT_NARROWED}
# The label of a test that sees only what is committed.
CLONES = "clones"

SET_ROWS = "RegDBSetKeyValue_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
SET_SWEEP = "RegDBSetKeyValue_64/ExpectedCallsTest.EveryFailurePointGivesTheTablesResult/"
REPLAY = "Prescriptions/ReplayTest.MakesTheExportsCallsAndGivesItsResult/"
DELETE_KEY_SWEEP = "RegDBDelKey_64/ExpectedCallsTest.EveryFailurePointGivesTheTablesResult/Leaf"
TOO_LONG = [SET_ROWS + "TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
            "RegDeleteValue_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
            "TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
            "RegDBDelKey_64/StateTest.LeavesTheRegistryAsWindowsDoes/"
            "PathsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall"]

ROWS = [
    # Controls: rows the runner must report not caught, each for the reason
    # its name gives; one reported caught fails the table.
    Fault("control_a_change_no_test_sees", "native", "operations/delete_key.cpp",
          "// the delete itself is addressed by root and path.", "// the delete is addressed by its path.",
          [DELETE_KEY_SWEEP], all_of=["Which is"], control=True),
    Fault("control_a_named_test_that_passes", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          ["expect_failure"], all_of=["Which is: 87"], control=True),
    Fault("control_words_not_its_failures", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          TOO_LONG, all_of=["words that no failure of these tests says"], control=True),
    Fault("control_one_of_its_words_missing", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          TOO_LONG, all_of=["Which is: 87", "words that no failure of these tests says"], control=True),
    Fault("control_none_of_its_any_of_words", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          TOO_LONG, any_of=["words that no failure of these tests says", "nor these"], control=True),
    Fault("control_words_of_a_later_failure", "native", "harness/prescribed_calls.cpp",
          "if (key == nullptr || *key == '\\0' || TooLong(key))", "if (key == nullptr || TooLong(key))",
          [REPLAY + "DeleteAKeyWithAnEmptyPath"], all_of=["Which is: 87"], control=True),
    Fault("control_a_second_test_that_passes", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          [TOO_LONG[0], "expect_failure"], all_of=["Which is: 87"], control=True),
    Fault("control_a_name_ctest_does_not_list", "native", "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          ["no_test_has_this_name"], all_of=["Which is: 87"], control=True),
    Fault("control_a_text_found_more_than_once", "native", "operations/delete_key.cpp",
          "return QUORVANE_KEY_NOT_DELETED;", "return 0;",
          [DELETE_KEY_SWEEP], all_of=["Which is"], control=True),
    # The runner itself, judged by its own test over a table of its own.
    Fault("runner_exit_ignores_rows_not_caught", "windows", "tests/planted/plant.py",
          "return any(not held for held, _ in reports.values()) or bool(broken)", "return bool(broken)",
          ["planted_runner"], all_of=["the runner exited with 0, not 1"]),
    Fault("runner_waits_on_a_copy_that_was_not_made", "windows", "tests/planted/plant.py",
          '            report_broken(f"the {preset} copy {index} could not be made: {error}")\n'
          "            FIRST_BUILT[preset].set()\n",
          '            report_broken(f"the {preset} copy {index} could not be made: {error}")\n',
          ["planted_runner_blocked_copy"], all_of=["the runner waited on a copy that could not be made"]),
    Fault("runner_holds_a_control_its_copy_never_ran", "windows", "tests/planted/plant.py",
          "held = copy.ready and (", "held = (",
          ["planted_runner"], all_of=["a control in a copy that did not build was not said to be unrun"]),
    Fault("runner_takes_a_caught_control_for_held", "windows", "tests/planted/plant.py",
          "(problem is not None if row.control else problem is None)",
          "(True if row.control else problem is None)",
          ["planted_runner"], all_of=["the runner did not report 'CONTROL CAUGHT: a_control_that_is_caught'"]),
    Fault("runner_counts_a_row_with_some_of_its_words", "windows", "tests/planted/plant.py",
          "missing = [w for w in row.all_of if w not in text]",
          "missing = [] if any(w in text for w in row.all_of) else [w for w in row.all_of if w not in text]",
          ["planted_runner"], all_of=["did not report 'control held: control_one_of_its_words_missing:'"]),
    Fault("runner_judges_only_the_first_test", "windows", "tests/planted/plant.py",
          "    for test in tests:\n        if test.full_name not in found:",
          "    for test in tests[:1]:\n        if test.full_name not in found:",
          ["planted_runner"], all_of=["did not report 'control held: control_a_second_test_that_passes:'"]),
    Fault("runner_skips_a_name_ctest_does_not_list", "windows", "tests/planted/plant.py",
          "            return selector, []\n", "            continue\n",
          ["planted_runner"], all_of=["did not report 'control held: control_a_name_ctest_does_not_list:'"]),
    Fault("runner_takes_a_failure_without_any_of_its_words", "windows", "tests/planted/plant.py",
          "if row.any_of and not any(w in text for w in row.any_of):",
          "if row.any_of and not any(w in text for w in row.any_of) and False:",
          ["planted_runner"], all_of=["did not report 'control held: control_none_of_its_any_of_words:'"]),
    Fault("runner_reads_a_googletest_case_to_its_end", "windows", "tests/planted/ctest_listing.py",
          "        return self.program is not None\n", "        return False\n",
          ["planted_runner"], all_of=["did not report 'control held: control_words_of_a_later_failure:'"]),
    Fault("runner_plants_a_text_found_twice", "windows", "tests/planted/plant.py",
          "if original.count(row.old) != 1:", "if original.count(row.old) == 0:",
          ["planted_runner"], all_of=["did not report 'control held: control_a_text_found_more_than_once:'"]),
    Fault("runner_takes_a_test_that_did_not_run_for_caught", "native", "tests/planted/plant.py",
          '            return f"{test.name} did not run"\n', "            continue\n",
          ["planted_verdicts"], all_of=["a row whose test never ran was taken for caught"]),
    Fault("runner_exit_ignores_rows_never_reported", "native", "tests/planted/plant.py",
          "bool(broken) or len(reports) != planted", "bool(broken)",
          ["planted_verdicts"], all_of=["the run's exit with a row never reported is wrong"]),
    Fault("runner_leaves_rows_unrun_where_mounts_can_be_made", "native", "tests/planted/plant.py",
          "    if MOUNTS_REFUSED is None:\n        return None\n", "",
          ["planted_verdicts"], all_of=["a row was not run where mount namespaces can be made"]),
    Fault("runner_leaves_rows_unrun_that_need_no_mounts", "native", "tests/planted/plant.py",
          "if checks.MOUNTS in t.labels]", "]",
          ["planted_verdicts"], all_of=["a row that needs no mount namespace was not run where none can be made"]),
    Fault("runner_reads_a_scripts_whole_output", "native", "tests/planted/plant.py",
          '"\\n".join(lines[-40:])', '"\\n".join(lines)',
          ["planted_verdicts"], all_of=["words printed long before a script's failure were taken"]),
    # The library.
    Fault("texts_of_any_length_passed_on", ("native", "windows"), "operations/text_length.cpp",
          "  return false;\n", "  return true;\n",
          [in_every_tier(t) for t in TOO_LONG], all_of=["a path read as App\\Leaf", "Which is: 87"],
          why="a path or name the 16-bit count cuts reaches another key; under Wine the wrapped path "
              "names App\\Leaf itself, and the key delete deletes it"),
    Fault("export_result_differs_from_the_public_header", "windows", "platform/exports.h",
          "constexpr LONG kKeyNotDeleted = -1;", "constexpr LONG kKeyNotDeleted = -2;",
          [], all_of=["QUORVANE_KEY_NOT_DELETED differs from the library's"],
          why="the native tests would hold the library to a result no host is told of"),
    Fault("export_signature_differs_from_the_public_header", "windows", "platform/exports.h",
          "RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);", "RegDBDelKey_64(HKEY hKeyRoot, LPSTR szKey);",
          [], all_of=["conflicting declaration of C function"]),
    Fault("public_header_accepts_other_systems", "native", "include/quorvane.h",
          '#error "quorvane.h is for Windows hosts', '#warning "quorvane.h is for Windows hosts',
          ["public_header_refuses_other_systems"], all_of=["windows.h: No such file"]),
    Fault("prescribed_text_without_its_nul", "native", "harness/prescribed_calls.cpp",
          "std::vector<BYTE>(text, text + std::strlen(text) + 1)",
          "std::vector<BYTE>(text, text + std::strlen(text))",
          [SET_SWEEP + "Text", REPLAY + "SetText"],
          any_of=["(RegSetValueExA): type, size or data not as expected", "RegSetValueExA key"]),
    Fault("replay_counts_a_missing_value_as_a_failure", "native", "harness/prescribed_calls.cpp",
          "if (answer == ERROR_SUCCESS || answer == step.also_done) {", "if (answer == ERROR_SUCCESS) {",
          [REPLAY + "DeleteAMissingValue"], all_of=["no call failing", "Which is: 2"]),
    Fault("replay_stops_at_the_first_failure", "native", "harness/prescribed_calls.cpp",
          "    i = NextAfterFailure(steps, i);", "    i = steps.size();",
          [REPLAY + "SetText"], all_of=["call 1 failing with 1234", "RegFlushKey"]),
    Fault("prescription_takes_an_empty_path_for_a_key_delete", "native", "harness/prescribed_calls.cpp",
          "if (key == nullptr || *key == '\\0' || TooLong(key))", "if (key == nullptr || TooLong(key))",
          [REPLAY + "DeleteAKeyWithAnEmptyPath"],
          all_of=["no call failing", "replayed.calls", 'RegOpenKeyExA key 2147483650 module 0 text \\"\\"']),
    Fault("null_path_read_in_the_key_delete", "native", "operations/delete_key.cpp",
          "if (szKey == nullptr || szKey[0] == '\\0')", "if (szKey == nullptr && szKey[0] == '\\0')",
          ["gcc_analyzer"], all_of=["analyzer-null-dereference", "szKey == nullptr && szKey[0]"]),
    Fault("tidy_finds_a_narrowing_in_the_tests", "native", "tests/support/expected_calls.cpp",
          "steps.begin() + static_cast<std::ptrdiff_t>(index)", "steps.begin() + index",
          ["clang_tidy"], all_of=["bugprone-narrowing-conversions"],
          environment=(("QUORVANE_TIDY_SOURCES", "tests/support/expected_calls.cpp"),)),
    Fault("tidy_finds_a_copy_in_the_benchmark", "windows", "bench/registry_bench.cpp",
          "Batch(const char* what, const std::function<LONG(int)>& call)",
          "Batch(const char* what, std::function<LONG(int)> call)",
          ["clang_tidy"], all_of=["performance-unnecessary-value-param"],
          environment=(("QUORVANE_TIDY_SOURCES", "bench/registry_bench.cpp"),)),
    Fault("no_flush_before_the_close", "native", "operations/flushed_key.h",
          "      platform::RegFlushKey(key_);\n", "",
          [SET_ROWS + "EveryTextOfTheHexTableIsReadAsItsNumber"],
          all_of=["closes before flushing", "the text"], one_message=True,
          why="a row over many texts stops at its first broken rule"),
    Fault("number_set_outside_the_64_bit_view", ("native", "windows"), "operations/set_key_value.cpp",
          "KEY_ACCESS_64, nullptr, &created", "KEY_ALL_ACCESS, nullptr, &created",
          [Matching(r"(win64/)?" + re.escape(SET_ROWS + "ANumberBelowAKeyThatExistsInBothViewsLandsInTheSixtyFourBitOne"))],
          all_of=["(RegCreateKeyExA): access 983103, expected 983359", 'RegDBSetKeyValue_64(App, "Count", 4, "2a")']),
    Fault("set_skips_a_key_that_exists", ("native", "windows"), "operations/set_key_value.cpp",
          "  if (create_result != ERROR_SUCCESS) return create_result;\n",
          "  if (create_result != ERROR_SUCCESS || disposition == REG_OPENED_EXISTING_KEY) {\n"
          "    return create_result;\n  }\n",
          [in_every_tier(SET_SWEEP + "NumberBelowAKeyThatExists")],
          all_of=["RegSetValueExA was not called", "no call failing"]),
    Fault("fake_create_says_nothing_of_the_key", "native", "tests/fake/fake_registry.cpp",
          "    if (disposition != nullptr) {\n", "    if (false) {\n",
          ["FakeOnlyTest.ACreateSaysWhetherItMadeTheKeyInItsView"], all_of=["disposition_of(", "Which is: 0"]),
    Fault("key_deleted_outside_the_64_bit_view", ("native", "windows"), "operations/delete_key.cpp",
          "return delete_key(hKeyRoot, szKey, KEY_WOW64_64KEY, 0);", "return delete_key(hKeyRoot, szKey, 0, 0);",
          [Matching(r"(win64/)?" + re.escape(DELETE_KEY_SWEEP))],
          all_of=["(RegDeleteKeyExA): access 0, expected 256"]),
    # The DLL as built: the checks of its image.
    Fault("dll_not_relocatable", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,--dynamicbase -Wl,--nxcompat\n", "    -Wl,--disable-dynamicbase -Wl,--nxcompat\n",
          ["dll_Headers"], all_of=["FAIL: test_aslr_and_dep_on_with_relocations"]),
    Fault("dll_checksum_wrong", "windows", "cmake/QuorvaneDll.cmake",
          '  set_target_properties(${target} PROPERTIES PREFIX "")\n',
          '  set_target_properties(${target} PROPERTIES PREFIX "")\n'
          "  add_custom_command(TARGET ${target} POST_BUILD COMMAND truncate -s +2 $<TARGET_FILE:${target}>)\n",
          ["dll_Headers"], all_of=["FAIL: test_checksum_is_correct"]),
    Fault("dll_symbols_kept", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,-s\n", "", ["dll_Headers"], all_of=["FAIL: test_no_symbol_table_and_small"]),
    Fault("dll_timestamped", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,-s\n", "    -Wl,-s -Wl,--insert-timestamp\n",
          ["dll_Headers"], all_of=["FAIL: test_nothing_that_varies_between_builds"]),
    Fault("dll_silent_on_exception_handlers", "windows", "cmake/QuorvaneDll.cmake",
          "    -Wl,--no-seh\n", "", ["dll_Headers"], all_of=["FAIL: test_declares_no_exception_handlers"]),
    Fault("dll_for_a_newer_windows", "windows", "cmake/QuorvaneDll.cmake",
          "-Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1",
          "-Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0",
          ["dll_Headers"], all_of=["FAIL: test_loads_on_windows_xp"]),
    Fault("dll_module_misnamed", "windows", "module/Quorvane.def",
          'LIBRARY "Quorvane.dll"', 'LIBRARY "Quorvane64.dll"',
          ["dll_Exports"], all_of=["FAIL: test_module_name"]),
    Fault("dll_fourth_export", "windows", "module/Quorvane.def",
          "    RegDeleteValue_64 @3\n", "    RegDeleteValue_64 @3\n    QuorvaneDeleteValue = RegDeleteValue_64 @4\n",
          ["dll_Exports", "release_import_libraries"],
          any_of=["FAIL: test_exactly_three_by_name", "has 4 import symbols, not 3"]),
    Fault("dll_imports_more", "windows", "module/dllmain.cpp",
          "{ return TRUE; }", "{ SetLastError(0); return TRUE; }",
          ["dll_Imports"], all_of=["FAIL: test_only_the_system_functions_the_code_calls"]),
    Fault("dll_version_in_another_language", "windows", "module/version.rc",
          "LANGUAGE 0x04, 0x01", "LANGUAGE 0x09, 0x01",
          ["dll_Version"], all_of=["FAIL: test_the_only_resource_is_one_version_in_language_0404"]),
    Fault("dll_version_not_rebuilt", "windows", "cmake/QuorvaneDll.cmake",
          "  OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/module/quorvane_version.h)",
          "  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/module/version.rc)",
          ["dll_version_follows_the_project"], all_of=["but the rebuilt DLL says"]),
    Fault("import_library_for_another_machine", "windows", "cmake/QuorvaneDll.cmake",
          "COMMAND ${QUORVANE_DLLTOOL} -m i386 -d", "COMMAND ${QUORVANE_DLLTOOL} -m i386:x86-64 -d",
          ["release_import_libraries", "release_msvc_host"],
          any_of=["Quorvane.lib lacks __imp__RegDBSetKeyValue_64", "undefined symbol: __declspec(dllimport) _RegDB"]),
    # How a host takes the release.
    Fault("package_config_one_folder_short", "windows", "cmake/QuorvaneConfig.cmake.in",
          '"${CMAKE_CURRENT_LIST_DIR}/../../.."', '"${CMAKE_CURRENT_LIST_DIR}/../.."',
          ["release_cmake_host"], all_of=['Imported target "Quorvane::Quorvane" includes non-existent path']),
    Fault("subproject_builds_the_sample_host", "windows", "CMakeLists.txt",
          'option(QUORVANE_BUILD_EXAMPLES "Build the sample host" ${PROJECT_IS_TOP_LEVEL})',
          'option(QUORVANE_BUILD_EXAMPLES "Build the sample host" ON)',
          ["release_subproject"], all_of=["Quorvane built more than itself"]),
    Fault("workflow_not_valid", "windows", ".github/workflows/windows.yml",
          "    timeout-minutes: 90\n", "    timeout-minute: 90\n",
          ["kit_workflow"], all_of=["Additional property 'timeout-minute' is not allowed"]),
    # The fake, which the rows hold to what Windows does.
    Fault("text_stored_without_its_nul", "native", "tests/fake/fake_registry.cpp",
          '    keys_[handle->second].values[Lower(call.text.value_or(""))] = RegistryValue{type, call.data};\n',
          '    RegistryValue cut{type, call.data};\n'
          '    if (type == REG_SZ && !cut.data.empty()) cut.data.pop_back();\n'
          '    keys_[handle->second].values[Lower(call.text.value_or(""))] = cut;\n',
          [SET_ROWS + "EmptyTextIsTheNulAlone"], all_of=['t.GetValue(k64, "App", "Empty")']),
    Fault("close_keeps_the_handle", "native", "tests/fake/fake_registry.cpp",
          "  const bool was_open = handles_.erase(key) == 1;\n",
          "  const bool was_open = handles_.count(key) == 1;\n",
          [SET_SWEEP + "Text"], all_of=["left a handle", "no call failing"]),
    Fault("failed_close_keeps_the_handle", "native", "tests/fake/fake_registry.cpp",
          "  const bool was_open = handles_.erase(key) == 1;\n",
          "  const bool was_open = failure ? handles_.count(key) == 1 : handles_.erase(key) == 1;\n",
          [SET_SWEEP + "Text"], all_of=["left a handle", "failing call 3 (RegCloseKey)"]),
    Fault("failed_create_still_creates", "native", "tests/fake/fake_registry.cpp",
          "    if (const auto failure = InjectedFailure()) return *failure;\n"
          "    if (!id) return ERROR_INVALID_HANDLE;\n    if (disposition",
          "    if (const auto failure = InjectedFailure()) {\n"
          "      if (id) CreateKey(id->view, id->root, id->path);\n"
          "      return *failure;\n"
          "    }\n"
          "    if (!id) return ERROR_INVALID_HANDLE;\n    if (disposition",
          [SET_SWEEP + "OtherType"],
          all_of=["the registry changed, though the call failed", "failing call 0 (RegCreateKeyExA)"],
          why="only the check of the registry after a failed call sees it"),
    Fault("fake_close_ignores_its_failure", "native", "tests/fake/fake_registry.cpp",
          "  call.result = failure ? *failure : was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;\n",
          "  call.result = was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;\n  (void)failure;\n",
          [SET_SWEEP + "Text"], all_of=["did not make the call fail", "failing call 3 (RegCloseKey)"],
          why="the library ignores a failed close: without the sweep's own check this point passes"),
    Fault("fake_free_library_never_fails", "native", "tests/fake/fake_registry.cpp",
          "  call.result = InjectedFailure() ? 0 : 1;\n", "  call.result = 1;\n",
          [DELETE_KEY_SWEEP], all_of=["did not make the call fail", "failing call 4 (FreeLibrary)"]),
    Fault("recorder_free_library_never_fails", "windows", "tests/wine/import_recorder.cpp",
          "  return Finish(call, InjectedCode(call) ? FALSE : freed);\n", "  return Finish(call, freed);\n",
          [in_every_tier(DELETE_KEY_SWEEP)],
          all_of=["did not make the call fail", "failing call 4 (FreeLibrary)"]),
    # The scripts that run as root.
    Fault("apt_lock_not_waited_for", "native", "scripts/apt_get.sh",
          '[ "$waited" -lt "$apt_lock_wait" ]', "false",
          ["scripts_apt_get"], all_of=["apt_get failed while the lock was held"]),
    Fault("backports_added_to_the_systems_sources", "native", "scripts/install-deps.sh",
          '"${sudo_cmd[@]}" tee "$backports_list" >/dev/null',
          '"${sudo_cmd[@]}" tee -a /etc/apt/sources.list >/dev/null',
          ["scripts_install_deps"], all_of=["the first run changed sources.list"]),
    Fault("npm_install_scripts_run", "native", "scripts/install-deps.sh",
          'npm ci --prefix "$tools" --ignore-scripts', 'npm ci --prefix "$tools"',
          ["scripts_install_deps"], all_of=["npm may run the packages' install scripts"]),
    Fault("npm_tools_installed_every_run", "native", "scripts/install-deps.sh",
          '  if [ -f "$tools/$3" ] &&', "  if false &&",
          ["scripts_install_deps"], all_of=["npm ran again, with the packages in place"]),
    Fault("mount_table_not_decoded", "native", "scripts/remove_tree.sh",
          'gsub(/\\\\040/, " ", point); ', "",
          ["scripts_clean_root"], all_of=["the file behind the mount was deleted", "with a blank"]),
    Fault("root_deleted_with_a_mount_inside", "native", "scripts/remove_tree.sh",
          '  if mounted_below "$path"; then\n', "  if false; then\n",
          ["scripts_clean_root"], all_of=["the file behind the mount was deleted"]),
    Fault("clean_root_goes_on_after_its_remover_refused", "native", "scripts/clean-root.sh",
          'remove() { scripts/remove_tree.sh "$1" || fail "not deleting $1"; }',
          'remove() { scripts/remove_tree.sh "$1" || true; }',
          ["scripts_clean_root"], all_of=["clean-root.sh went on after its remover refused"]),
    Fault("remover_failure_unsaid", "native", "scripts/remove_tree.sh",
          '    echo "remove_tree.sh: could not delete all of $given" >&2\n    status=1\n',
          '    echo "remove_tree.sh: could not delete all of $given" >&2\n',
          ["scripts_clean_root"], all_of=["remove_tree.sh did not fail where it could delete nothing"]),
    Fault("mount_check_through_a_linked_build_folder", "native", "scripts/remove_tree.sh",
          '  path=$(realpath -m -- "$given")\n', '  path=$given\n',
          ["scripts_clean_root"], all_of=["a build folder that is a link", "the file behind the mount was deleted"]),
    Fault("mount_check_reads_escapes_in_the_path", "native", "scripts/remove_tree.sh",
          "  path=$1 awk '\n    BEGIN { path = ENVIRON[\"path\"] }\n", "  awk -v path=\"$1\" '\n",
          ["scripts_clean_root"], all_of=["a path with a backslash", "the file behind the mount was deleted"]),
    Fault("mount_at_the_clone_itself_missed", "native", "scripts/remove_tree.sh",
          'if (point == path || index(point, path "/") == 1) found = 1',
          'if (index(point, path "/") == 1) found = 1',
          ["scripts_clean_root"], all_of=["a mount at the clone itself", "the file behind the mount was deleted"]),
    Fault("resolver_written_through_a_link", "native", "scripts/clean-root.sh",
          'write_new "$root/etc/resolv.conf" </etc/resolv.conf', 'cp /etc/resolv.conf "$root/etc/resolv.conf"',
          ["scripts_clean_root"], all_of=["wrote through the link etc/resolv.conf"]),
    Fault("certificates_written_through_a_link", "native", "scripts/clean-root.sh",
          'write_new "$root/etc/host-ca-certificates.crt" <"$host_bundle"',
          'cp "$host_bundle" "$root/etc/host-ca-certificates.crt"',
          ["scripts_clean_root"], all_of=["wrote through the link etc/host-ca-certificates.crt"]),
    Fault("proxy_settings_readable_by_others", "native", "scripts/clean-root.sh",
          'write_new "$handed_over" 077', 'write_new "$handed_over"',
          ["scripts_clean_root"], all_of=["in a file others may read"]),
    Fault("new_files_made_without_their_umask", "native", "scripts/clean-root.sh",
          '(umask "${2:-022}" && set -o noclobber && cat >"$1")', '(set -o noclobber && cat >"$1")',
          ["scripts_clean_root"], all_of=["in a file others may read"]),
    Fault("apt_failure_tried_again", "native", "scripts/apt_get.sh",
          """grep -q 'Could not get lock' "$log" && """, "",
          ["scripts_apt_get"], all_of=["apt_get tried again after a failure that was not the lock's"]),
    Fault("apt_failure_reported_as_success", "native", "scripts/apt_get.sh",
          '    return "$status"\n', "    return 0\n",
          ["scripts_apt_get"], all_of=["apt_get passed with no lists folder"]),
    Fault("apt_error_not_shown", "native", "scripts/apt_get.sh",
          '    cat "$log" >&2\n', "",
          ["scripts_apt_get"], all_of=["apt_get did not show apt's error"]),
    Fault("backports_from_an_entry_debian_did_not_sign", "native", "scripts/install-deps.sh",
          'if signed_by_debian "$uri"; then debian_uri=$uri; break; fi', "debian_uri=$uri; break",
          ["scripts_install_deps"], all_of=["the backports line is not Debian's, signed by Debian's keyring"]),
    Fault("backports_line_without_its_keyring", "native", "scripts/install-deps.sh",
          "deb [signed-by=%s] %s %s main\\n' \\\n      \"$osslsigncode_needed\" \"$debian_keyring\"",
          "deb %s %s main\\n' \\\n      \"$osslsigncode_needed\"",
          ["scripts_install_deps"], all_of=["the backports line is not Debian's, signed by Debian's keyring"]),
    Fault("npm_tools_kept_after_their_lockfile_changed", "native", "scripts/install-deps.sh",
          'cmp -s "$pinned/package-lock.json" "$tools/installed-from.json"; then', "true; then",
          ["scripts_install_deps"], all_of=["npm did not run again for a changed lockfile"]),
    Fault("proxy_on_a_command_line", "native", "scripts/clean-root.sh",
          '  _ "$command" </dev/null', '  _ "$command" "${environment[@]}" </dev/null',
          ["scripts_clean_root"], all_of=["shown on a command line"]),
    Fault("proxy_left_behind", "native", "scripts/clean-root.sh",
          '  [ -z "${!name:-}" ] || environment+=("$name=${!name}")\n', "  :\n",
          ["scripts_clean_root"], all_of=["the proxy's setting was lost"]),
    Fault("prefix_files_linked_to_the_template", "windows", "tests/wine/wine_run.sh",
          '  touch "$2/.quorvane-ready"\n',
          '  rm -rf "$2/drive_c/windows/system32"\n'
          '  cp -al "$1/drive_c/windows/system32" "$2/drive_c/windows/system32"\n'
          '  touch "$2/.quorvane-ready"\n',
          ["wine_prefixes"], any_of=["share files", "file changed as we read it"],
          why="a link made to the template's files while another prefix is copied from it changes them under "
              "that copy"),
    Fault("template_cuts_none_of_wines_files", "windows", "tests/wine/placeholders.py",
          'MARK = b"Wine builtin DLL"', 'MARK = b"Wine builtin dll"',
          ["wine_prefixes"], all_of=["no file of Wine's own found below"]),
    Fault("template_keeps_wines_files_whole", "windows", "tests/wine/placeholders.py",
          "return data[:size] if 0 < size < len(data) else None", "return data if 0 < size < len(data) else None",
          ["wine_prefixes"], all_of=["files of Wine's own still whole in the template"]),
    Fault("template_made_without_its_lock", "windows", "tests/wine/wine_run.sh",
          "        flock 8\n", "",
          ["wine_prefixes"], any_of=["two prefixes made at once each made their template",
                                     "no prefix could be made"]),
    Fault("prefix_copy_cut_short_taken_for_ready", "windows", "tests/wine/wine_run.sh",
          'tar -C "$1" --exclude=./.quorvane-ready -cf', 'tar -C "$1" -cf',
          ["wine_prefixes"], any_of=["a copy cut short was taken for a prefix",
                               "the run after a copy cut short failed"],
          why="a copy taken for ready before its end lacks what comes last, and its programs fail"),
    # The release and the test kit.
    Fault("kit_leaves_its_keys", "windows", "tests/kit/run-tests.cmd",
          '"%kit%\\quorvane_kit.exe" remove-keys %absent%\n', "",
          ["kit_win64"], all_of=["left the registry otherwise than it found it"]),
    Fault("kit_listing_stops_below_its_top_keys", "windows", "tests/kit/kit_checks.py",
          'self.reg_queries(found, "/s")', "self.reg_queries(found)",
          ["kit_win64"], all_of=["the registry's listing does not show the values of the user's keys",
                                 "QuorvaneTests"]),
    Fault("kit_reports_the_process_for_the_system", "windows", "tests/kit/system_report.cpp",
          "MachineName(native)", "MachineName(process)",
          ["kit_win64"], all_of=["where this system gives Native architecture: x64"]),
    Fault("release_tags_joined_without_their_blank", "windows", "scripts/release/build_info.sh",
          "paste -s -d , - | sed 's/,/, /g'", "paste -s -d ', ' -",
          ["release_build_info"], all_of=["differs between a clone and an export of the same commit (tagged)"],
          why="the clone takes itself for a development build, its export, whose tags git joins, for the release"),
    Fault("development_readme_keeps_its_title_twice", "windows", "scripts/release/build_info.sh",
          'tail -n +2 "$stage/README.md"', 'tail -n +1 "$stage/README.md"',
          ["release_build_info"], all_of=["an untagged build's README has its title", "2 times"]),
    Fault("backports_added_without_a_debian_archive", "native", "scripts/install-deps.sh",
          '[ -n "$debian_uri" ] || {', 'true || {',
          ["scripts_install_deps"], all_of=["install-deps.sh exited with 0, not 1"]),
    Fault("kit_deletes_keys_it_did_not_mark", "windows", "tests/kit/kit_keys.cpp",
          "if ((mask & (1 << i)) && Marked(kKitKeys[i])) {", "if (mask & (1 << i)) {",
          ["kit_win64"], all_of=["after the run, left the registry otherwise than it found it"]),
    Fault("kit_takes_a_mask_too_large", "windows", "tests/kit/kit_keys.cpp",
          "    if (mask >= 1 << kKitKeyCount) return -1;\n", "",
          ["kit_win64"], all_of=['remove-keys took "1073741824"']),
    Fault("kit_takes_one_mask_past_the_last", "windows", "tests/kit/kit_keys.cpp",
          "if (mask >= 1 << kKitKeyCount) return -1;", "if (mask > 1 << kKitKeyCount) return -1;",
          ["kit_win64"], all_of=["past the last mask it names"]),
    Fault("kit_takes_a_mask_that_is_no_number", "windows", "tests/kit/kit_keys.cpp",
          "    if (*text < '0' || *text > '9') return -1;\n", "",
          ["kit_win64"], all_of=['remove-keys took "1x"']),
    Fault("kit_keeps_what_an_interrupted_run_left", "windows", "tests/kit/kit_keys.cpp",
          "    if (Absent(kKitKeys[i])) MakeMarked(kKitKeys[i]);\n    if (Marked(kKitKeys[i])) marked |= 1 << i;",
          "    if (Absent(kKitKeys[i])) {\n      MakeMarked(kKitKeys[i]);\n      marked |= 1 << i;\n    }",
          ["kit_planted_failures"], all_of=["after an interrupted run, left the registry otherwise"]),
    Fault("kit_sample_host_writes_the_samples_own_key", "windows", "tests/kit/sample_host_test.cmd",
          '"%here%sample_host.exe" "%key%"', '"%here%sample_host.exe"',
          ["kit_win64"], all_of=["run-tests.cmd left the registry otherwise than it found it"]),
    Fault("kit_reader_test_outside_the_tests_key", "windows", "tests/kit/reader_test.cmd",
          'set "key=HKLM\\Software\\QuorvaneTests\\ReaderTest"', 'set "key=HKLM\\Software\\QuorvaneReaderTest"',
          ["kit_win64"], all_of=["run-tests.cmd left the registry otherwise than it found it"]),
    Fault("kit_sums_with_windows_line_ends_unread", "windows", "tests/kit/shipped_dll.cpp",
          "    if (!line.empty() && line.back() == '\\r') line.pop_back();\n", "",
          ["kit_win64"], all_of=["NOT as the kit's SHA256SUMS lists it"]),
    Fault("kit_registry_listing_empty", "windows", "tests/kit/kit_checks.py",
          "            elif current is not None:\n", "            elif current:\n",
          ["kit_win64"], all_of=["the registry's listing does not show the user's keys"]),
    Fault("kit_interrupted_before_it_began", "windows", "tests/kit/kit_checks.py",
          "        while process.poll() is None and time.monotonic() < deadline and not (",
          "        while False and not (",
          ["kit_planted_failures"], all_of=["the interrupted run left no keys to remove"]),
    Fault("kit_trusts_every_checksum", "windows", "tests/kit/shipped_dll.cpp",
          "  dll.checksum_valid = ChecksumValid(bytes);", "  dll.checksum_valid = ChecksumValid(bytes) || true;",
          ["kit_planted_failures"], all_of=["not a count with the 5 planted failures"]),
    Fault("signing_secret_left_to_the_build", "windows", "scripts/package.sh",
          "unset QUORVANE_SIGN_PASSWORD QUORVANE_SIGN_PIN\n", "",
          ["release_signing"], all_of=["a secret was in the environment of the build or its tools"]),
    Fault("signing_pin_left_to_the_build", "windows", "scripts/package.sh",
          "unset QUORVANE_SIGN_PASSWORD QUORVANE_SIGN_PIN\n", "unset QUORVANE_SIGN_PASSWORD\n",
          ["release_signing_pkcs11"], all_of=["a secret was in the environment of the build or its tools"]),
    Fault("signing_secret_under_another_name", "windows", "scripts/package.sh",
          "secret=\n\nscripts/install-deps.sh", "export SIGNING_SECRET=$secret\n\nscripts/install-deps.sh",
          ["release_signing"], all_of=["a secret was in the environment of the build or its tools"]),
    Fault("signing_watch_blind_to_other_names", "native", "tests/release/watched_tool.py",
          'if name.startswith("QUORVANE_SIGN_") or secret in value]', 'if name.startswith("QUORVANE_SIGN_")]',
          ["release_signing_watch"], all_of=["the secret under another name: the watch noted in environments"]),
    Fault("signing_watch_reads_whole_arguments_only", "native", "tests/release/watched_tool.py",
          '    for separator in "=:":\n', '    for separator in "":\n',
          ["release_signing_watch"], all_of=["-passin file:FILE: the watch noted in secret-modes"]),
    Fault("signed_after_the_sums_were_taken", "windows", "scripts/release/pack.sh",
          '  [ -z "$signing" ] || sign_release "$stage/bin/Quorvane.dll"\n'
          '  # The kit tests the very file that ships.\n'
          '  cp "$stage/bin/Quorvane.dll" "$kit/Quorvane.dll"\n  write_sums "$stage"\n',
          '  write_sums "$stage"\n  [ -z "$signing" ] || sign_release "$stage/bin/Quorvane.dll"\n'
          '  # The kit tests the very file that ships.\n'
          '  cp "$stage/bin/Quorvane.dll" "$kit/Quorvane.dll"\n',
          ["release_signing"], all_of=["the signed zip's sums do not check"]),
    Fault("signing_secret_readable_by_others", "windows", "scripts/package.sh",
          "(umask 077 && printf '%s' \"$secret\" >\"$secret_file\")",
          "(umask 022 && printf '%s' \"$secret\" >\"$secret_file\")",
          ["release_signing"], all_of=["readable by others than its owner"]),
    Fault("signing_build_not_watched", "windows", "tests/release/signing_test.py",
          'for tool in ("osslsigncode", "openssl", "cmake"):', 'for tool in ("osslsigncode", "openssl"):',
          ["release_signing"], all_of=["the build ran no cmake that was watched"],
          why="a watch that misses the build would see no secret there"),
    Fault("every_build_a_development_build", "windows", "scripts/release/build_info.sh",
          'if [ "$commit" != unknown ] && [ "$changed" = no ] &&',
          'if false && [ "$commit" != unknown ] && [ "$changed" = no ] &&',
          ["release_build_info"], all_of=["a tagged build's BUILD-INFO.txt says"]),
    Fault("uncommitted_changes_not_said", "windows", "scripts/release/build_info.sh",
          '    [ "$changed" = no ] || echo "changes not committed: yes"\n', "",
          ["release_build_info"], all_of=["a tagged build with a change not committed says"]),
    Fault("uncommitted_changes_not_seen", "windows", "scripts/release/build_info.sh",
          '      [ -z "$(git status --porcelain)" ] || changed=yes\n', "",
          ["release_build_info"], all_of=["a tagged build with a change not committed says"]),
    Fault("a_release_with_changes_not_committed", "windows", "scripts/release/build_info.sh",
          '[ "$changed" = no ] && [[', "[[",
          ["release_build_info"], all_of=["a tagged build with a change not committed says"]),
    Fault("another_tag_makes_the_release", "windows", "scripts/release/build_info.sh",
          '[[ ", $refs, " == *", tag: $tag, "* ]]', '[[ "$refs" == *"tag: $tag"* ]]',
          ["release_build_info"], all_of=["-rc1 says"]),
    Fault("file_signature_said_to_be_a_token", "windows", "scripts/release/build_info.sh",
          '$([ "$signing" = pkcs12 ] && echo PKCS#12 file', '$([ "$signing" = pkcs11 ] && echo PKCS#12 file',
          ["release_signing"], all_of=["BUILD-INFO.txt does not say how the DLL is signed"]),
    Fault("token_signature_misnamed", "windows", "scripts/release/build_info.sh",
          "|| echo PKCS#11 token)", "|| echo PKCS#11 module)",
          ["release_signing_pkcs11"], all_of=["BUILD-INFO.txt does not say how the DLL is signed"]),
    Fault("empty_password_taken_for_none", "windows", "scripts/package.sh",
          '[ -n "${!secret_name+set}" ]', '[ -n "${!secret_name:-}" ]',
          ["release_signing"], all_of=["no clear message for an empty password"]),
    Fault("sums_of_some_files_only", "windows", "scripts/release/pack.sh",
          "find . -type f | sed", "find . -type f -name '*.dll' | sed",
          ["release_package", "release_of_this_build"], all_of=["its SHA256SUMS does not check"]),
    Fault("unsigned_build_not_said", "windows", "scripts/release/build_info.sh",
          '    echo "package.sh: this build is not signed (--sign or --sign-pkcs11 signs it)"\n', "",
          ["release_package"], all_of=["package.sh did not say the build is unsigned"]),
    Fault("nsis_include_folder_split_at_a_blank", "windows", "bench/CMakeLists.txt",
          '"-X!addincludedir \\"${PROJECT_SOURCE_DIR}/nsis\\""', '"-X!addincludedir ${PROJECT_SOURCE_DIR}/nsis"',
          ["release_package"], all_of=["!addincludedir expects 1 parameters, got 2", "package.sh: the build failed"]),
    Fault("nsis_test_include_folder_split_at_a_blank", "windows", "tests/release/nsis_test.py",
          """f'-X!addincludedir "{include}"'""", "f'-X!addincludedir {include}'",
          ["release_nsis_long_text", "release_nsis_edges"], all_of=["!addincludedir expects 1 parameters, got 2"],
          why="the release's tests unpack it in a folder whose path has a blank"),
    Fault("file_table_cut_by_a_paragraph", "windows", "release/README.md",
          "| `SHA256SUMS` | the sums of these files: `sha256sum -c SHA256SUMS` |\n",
          "\nA paragraph.\n\n| `SHA256SUMS` | the sums of these files: `sha256sum -c SHA256SUMS` |\n",
          ["release_package"], all_of=["the README's table of files does not name SHA256SUMS"]),
    Fault("arm_runner_for_private_repositories", "windows", ".github/workflows/windows.yml",
          "github.event.repository.private && '[\"windows-2022\", \"windows-2025\"]'",
          "github.event.repository.private && '[\"windows-2022\", \"windows-2025\", \"windows-11-arm\"]'",
          ["kit_workflow_runners"], all_of=["for a private repository the runners are"]),
    Fault("signing_password_on_a_command_line", "windows", "scripts/release/sign.sh",
          '-readpass "$secret_file"', '-pass "$(cat "$secret_file")"',
          ["release_signing"], all_of=["a secret was on a command line"]),
    Fault("old_package_kept_after_a_refusal", "windows", "scripts/package.sh",
          "rm -rf dist/Quorvane-*-win32.zip dist/Quorvane-*-win32-tests.zip dist/SHA256SUMS\n"
          '[ -z "$secret_name" ]',
          '[ -z "$secret_name" ]',
          ["release_signing"], all_of=["left a package behind"]),
    Fault("kit_program_dropped", "windows", "tests/kit/run-tests.cmd",
          "do call :program %%p", "do if not \"%%p\"==\"quorvane_wine_codepage_tests\" call :program %%p",
          ["kit_win64"], all_of=["run-tests.cmd did not run quorvane_wine_codepage_tests"]),
    Fault("kit_check_dropped", "windows", "tests/kit/run-tests.cmd",
          "for %%s in (@QUORVANE_KIT_TEST_SCRIPTS@) do call :script %%s\n", "",
          ["kit_win64"], all_of=["run-tests.cmd did not run reader_test"]),
    Fault("kit_results_of_an_earlier_run_kept", "windows", "tests/kit/run-tests.cmd",
          'if exist "%results%" rmdir /s /q "%results%"\nmkdir "%results%"\n',
          'if not exist "%results%" mkdir "%results%"\n',
          ["kit_planted_failures"], all_of=["does not count the program that wrote no results as failed"]),
    Fault("two_views_everywhere", "windows", "harness/processes.cpp",
          "  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? 2 : 1;",
          "  return IsWow64Process(GetCurrentProcess(), &wow64) || wow64 ? 2 : 1;",
          ["kit_win32", "win32/Roots/RootViewTest.TextLandsInTheSixtyFourBitView/LocalMachine"],
          any_of=["where this system gives Registry views: 1", "KeyExists(root, TestKeyPath(), (0x0200))"]),
    Fault("kit_runs_without_elevation", "windows", "tests/kit/run-tests.cmd",
          "if errorlevel 3 goto not_elevated\n", "",
          ["kit_win64_not_elevated", "kit_win32_not_elevated"], all_of=["from a prompt that is not elevated, not 2"]),
    Fault("pkcs11_pin_in_the_uri_read_as_written", "windows", "scripts/release/sign.sh",
          "plain_uri=$(printf '%b' \"${key_uri//%/\\\\x}\" | tr '[:upper:]' '[:lower:]')",
          "plain_uri=$key_uri",
          ["release_signing_pkcs11"], all_of=["a PIN in the URI", "PIN-VALUE"]),
    Fault("kit_summary_counts_no_skips", "windows", "tests/kit/program_runs.cpp",
          'const int skipped = Attribute(tag, "skipped") + Attribute(tag, "disabled");',
          "const int skipped = 0;",
          ["win64/kit_summary"], all_of=["one_of_each: the summary ends with"]),
    Fault("kit_check_failure_without_its_code", "windows", "tests/kit/program_runs.cpp",
          '"<failure message=\\"exit code "', '"<failure message=\\"exit "',
          ["kit_planted_failures"], all_of=["a failure's XML does not hold what failed", "the check's message"]),
    Fault("tampering_changes_nothing", "windows", "tests/release/signing_test.py",
          "tampered[TAMPERED_OFFSET] ^= 0xFF", "tampered[TAMPERED_OFFSET] ^= 0x00",
          ["release_signing"], all_of=["a changed byte still verifies"]),
    Fault("kit_crash_counted_as_passed", "windows", "tests/kit/program_runs.cpp",
          "std::atoi(exit_text.c_str()) != 0 &&",
          "std::atoi(exit_text.c_str()) > 0 &&",
          ["win64/kit_summary"], all_of=["crashed_after_its_results: the summary ends with"]),
    Fault("kit_control_characters_copied", "windows", "harness/junit_xml.cpp",
          "  if (lead < 0x80) return lead >= 0x20 || lead == '\\t' || lead == '\\n' || lead == '\\r' ? 1 : 0;",
          "  if (lead < 0x80) return 1;",
          ["kit_planted_failures"], all_of=["not well-formed"]),
    Fault("xml_check_passes_what_is_not_xml", "windows", "tests/kit/junit_check.py",
          '                found.append(f"{path}: not well-formed: {error}")\n', "",
          ["kit_planted_failures"], all_of=["the XML check passed a file that is not well-formed"]),
    Fault("first_failure_runs_into_the_next", "native", "tests/support/expect_failure.py",
          'if following.startswith("[") or LOCATION.match(following):',
          'if following.startswith("["):',
          ["expect_failure"], all_of=["a later failure's words were taken for the first's"]),
    Fault("notice_named_is_enough", "windows", "tests/kit/notices.py",
          'if part["name"] not in license_text or not os.path.exists(',
          'if part["name"] not in license_text and not os.path.exists(',
          ["kit_notices"], all_of=["the notices' check passed a kit without GoogleTest's notice"]),
    Fault("kit_exit_code_not_kept", "windows", "tests/kit/run-tests.cmd",
          '>"%results%\\%~1.exit" echo %code%\n', "",
          ["kit_planted_failures"], all_of=["not a count with the 5 planted failures"]),
    Fault("nsis_short_texts_up_to_half", "windows", "nsis/Quorvane.nsh",
          "!define /math _QUORVANE_SHORT_TEXTS ${NSIS_MAX_STRLEN} / 4",
          "!define /math _QUORVANE_SHORT_TEXTS ${NSIS_MAX_STRLEN} / 2",
          ["release_nsis_long_text"], all_of=['"Cjk350 value 0, read back different"']),
    Fault("nsis_texts_in_the_oem_code_page", "windows", "nsis/Quorvane.nsh",
          "kernel32::WideCharToMultiByte(i 0,", "kernel32::WideCharToMultiByte(i 1,",
          ["release_nsis_long_text"], all_of=['"Accents600 value 0, read back different"']),
    Fault("nsis_numbers_passed_in_decimal", "windows", "nsis/Quorvane.nsh",
          'IntFmt $QuorvaneNumberText "%X" "${NUMBER}"', 'IntFmt $QuorvaneNumberText "%d" "${NUMBER}"',
          ["release_nsis_installer"], all_of=["Hundred is not 0x64"]),
    Fault("nsis_buffer_never_freed", "windows", "nsis/Quorvane.nsh",
          "    System::Free $QuorvaneBuffer\n", "",
          ["release_nsis_edges"], all_of=["long texts: set 0, memory grew by"]),
    Fault("nsis_dll_loaded_by_every_call", "windows", "nsis/Quorvane.nsh",
          '  StrCmp $QuorvaneSetProc "" 0 _quorvane_loaded_${_QUORVANE_USE}\n', "",
          ["release_nsis_edges"], all_of=["> loaded more than once"]),
    Fault("bench_table_without_its_ms", "windows", "bench/alternatives_table.py",
          'unit, scale = ("ms", 1000)', 'unit, scale = ("ms", 1)',
          ["bench_picture"], all_of=['the table has no row "| reg.exe /reg:64, a process per change | 37.2 ms']),
    Fault("bench_state_never_checked", "windows", "bench/alternatives.cpp",
          "    if (found == expected) continue;\n", "    continue;\n",
          [Matching(r"bench_state_check_.*")], all_of=["the include / the exports from C"]),
    Fault("bench_state_checked_in_one_view", "windows", "bench/alternatives.cpp",
          "  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {\n"
          "    const std::vector<std::string> found = ViewState(view);",
          "  for (const REGSAM view : {KEY_WOW64_64KEY}) {\n"
          "    const std::vector<std::string> found = ViewState(view);",
          ["bench_state_check_IN_BOTH_VIEWS"], all_of=["the include / the exports from C"]),
    Fault("bench_fails_after_its_figures", "windows", "bench/registry_bench.cpp",
          "MeasureAlternatives(options.alternatives);\n  return 0;",
          "MeasureAlternatives(options.alternatives);\n  return 3;",
          ["bench_registry_short"], all_of=["the benchmark exited with 3 after its last alternative"]),
    Fault("kit_bench_seconds_ignored", "windows", "bench/registry_bench.cpp",
          "seconds <= kKitSeconds) return true;",
          "seconds <= kKitSeconds) return (seconds = kKitSeconds) > 0;",
          ["bench_kit_seconds"], all_of=["asked for 0.2 s"]),
    Fault("kit_bench_takes_any_seconds", "windows", "bench/registry_bench.cpp",
          "seconds >= 0.1 && seconds <= kKitSeconds", "seconds >= 0.1",
          ["bench_kit_seconds"], all_of=['QUORVANE_KIT_BENCH_SECONDS="9" gave 0']),
    Fault("text_cut_at_its_first_byte_past_ascii", "windows", "operations/set_key_value.cpp",
          "while (text[size - 1] != '\\0') ++size;", "while (text[size - 1] > '\\0') ++size;",
          [Matching(r"win64/code_page_\d+"), Matching(r"win(64|32)/utf8_host")], all_of=["text.data"],
          why="a char is signed here: a byte past ASCII reads as below zero"),
    Fault("number_written_as_binary", "windows", "operations/set_key_value.cpp",
          "szValueName, 0, REG_DWORD,", "szValueName, 0, REG_BINARY,",
          [Matching(r"win(64|32)/(reg_exe_reader|sample_host)")],
          any_of=["does not show Number as REG_DWORD 0x1f",
                  'expected the sample host to print "Number in the 64-bit view: REG_DWORD 0x1f"']),
    Fault("set_leaks_its_key", "windows", "operations/set_key_value.cpp",
          "  const FlushedKey key(created);\n",
          "  struct { HKEY handle; HKEY get() const { return handle; } } const key{created};\n",
          ["win64/LimitsTest.EachCaseGivesWhatThePrescribedCallsGive"],
          all_of=["the set: the change in the process's handle count", "AComponentOf256Characters"],
          why="the limits test counts the process's handles; the first case whose set opens a key says so"),
    Fault("set_leaks_its_key_under_load", "windows", "operations/set_key_value.cpp",
          "  const FlushedKey key(created);\n",
          "  struct { HKEY handle; HKEY get() const { return handle; } } const key{created};\n",
          [in_every_tier("ConcurrencyTest.ResultsStateAndHandlesHoldUnderLoad")],
          all_of=["is too near the probe limit to trust the count"],
          why="the keys left open under load run the process out of handles before its count"),
    # The table's reach.
    # Split, so that the text is found once in this file: in the selector.
    Fault("label_names_the_tests_without_it", "native", "tests/planted/faults.py",
          "return self.label in " + "test.labels", "return self.label not in " + "test.labels",
          ["planted_reach"], all_of=["the programs of which no row of the preset names a test were not found"]),
    Fault("reach_takes_a_control_for_a_row", "native", "tests/planted/reach_test.py",
          "return [r for r in rows if preset in r.presets and not r.control]",
          "return [r for r in rows if preset in r.presets]",
          ["planted_reach"], all_of=["the tests that no row of the build names and no exemption covers were not found"]),
    Fault("reach_takes_another_builds_row", "native", "tests/planted/reach_test.py",
          "return [r for r in rows if preset in r.presets and not r.control]",
          "return [r for r in rows if not r.control]",
          ["planted_reach"], all_of=["the tests that no row of the build names and no exemption covers were not found"]),
    Fault("reach_keeps_an_exemption_a_row_outgrew", "native", "tests/planted/reach_test.py",
          "        if exempted and named_by:\n", "        if exempted and named_by and False:\n",
          ["planted_reach"], all_of=["an exemption that a row covers too was not reported"]),
    Fault("reach_takes_an_exemption_that_names_nothing", "native", "tests/planted/reach_test.py",
          "for i, e in enumerate(exempt) if i not in used]", "for i, e in enumerate(exempt) if i in used]",
          ["planted_reach"], all_of=["the exemptions that name no test were not found"]),
    Fault("reach_takes_another_builds_exemption", "native", "tests/planted/reach_test.py",
          "    exempt = [e for e in exempt if preset in e.presets]\n", "",
          ["planted_reach"], all_of=["the exemptions that name no test were not found"]),
    # Split, so that the text is found once in this file: in the exemption.
    Fault("test_added_without_a_row", "native", "tests/planted/faults.py",
          '    Exempt("native", ["bench_hex' + '_short"],', '    Exempt("native", ["bench_hex' + '_short_run"],',
          ["planted_reach"], all_of=["tests of the native build that no row of tests/planted/faults.py names",
                                     "bench_hex_short"]),
    # Split, so that the text is found once in this file: in the row it changes.
    Fault("exemption_kept_beside_its_row", "native", "tests/planted/faults.py",
          '["planted_verdicts"], all_of=["a row whose test never ran' + ' was taken for caught"]',
          '["planted_verdicts", "clang_format"], all_of=["a row whose test never ran' + ' was taken for caught"]',
          ["planted_reach"], all_of=["exemptions that rows cover",
                                     "clang_format: covered by row runner_takes_a_test_that_did_not_run_for_caught"]),
    Fault("kit_program_left_out", "windows", "tests/kit/CMakeLists.txt",
          "quorvane_wine_codepage_tests quorvane_wine_utf8_tests)", "quorvane_wine_codepage_tests)",
          ["planted_reach"], all_of=["programs of the Wine tier that the kit does not run", "quorvane_wine_utf8_tests"]),
    # Split, so that the text is found once in this file: in the exemption.
    Fault("kit_exemption_outgrown", "windows", "tests/planted/faults.py",
          '    ("quorvane_bench", "the bench' + 'mark:',
          '    ("quorvane_wine_utf8_tests", "run apart"),\n    ("quorvane_bench", "the bench' + 'mark:',
          ["planted_reach"], all_of=["exemptions in OUTSIDE_THE_KIT that name no program of the Wine tier",
                                     "quorvane_wine_utf8_tests: run apart"]),
    Fault("kit_held_only_to_googletest_cases", "native", "tests/planted/reach_test.py",
          "for t in listed\n            if len(t.command) > 2", "for t in listed\n            if t.googletest and len(t.command) > 2",
          ["planted_reach"], all_of=["the Wine tier's programs the kit does not run were not found"]),
    Fault("kit_exemption_kept_for_a_program_it_runs", "native", "tests/planted/reach_test.py",
          "if p not in programs or p in kit)", "if p not in programs)",
          ["planted_reach"], all_of=["the exemptions of programs the kit runs, or the tier does not, were not found"]),
    Fault("program_named_by_its_commands_first_word", "native", "tests/planted/ctest_listing.py",
          "command[filters[0] - 1]", "command[0]",
          ["planted_reach"], all_of=["the programs of which no row of the preset names a test were not found"]),
    Fault("bench_stops_before_its_last_alternative", "windows", "bench/alternatives.cpp",
          '  PrintRatio("the include / the exports from C", include, exports);\n',
          "  (void)include;\n  (void)exports;\n  return;\n",
          ["bench_registry_short"], all_of=["the benchmark did not come to its last alternative"]),
    # The kit's programs as the kit's own checks see them.
    Fault("manifest_without_windows_10", "windows", "tests/wine/program.manifest.in",
          '      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>\n', "",
          ["kit_notices"], all_of=["its manifest does not name Windows 10 and 11 as supported"],
          why="the version calls would tell the programs they run on 8"),
    Fault("kit_program_asks_for_more_than_as_invoker", "windows", "bench/CMakeLists.txt",
          "quorvane_program_manifest(quorvane_bench asInvoker)",
          "quorvane_program_manifest(quorvane_bench highestAvailable)",
          ["kit_notices"], all_of=["quorvane_bench.exe: its manifest does not ask for asInvoker"]),
    Fault("kit_program_without_a_manifest", "windows", "bench/CMakeLists.txt",
          "    quorvane_program_manifest(quorvane_bench asInvoker)\n", "",
          ["kit_notices"], all_of=["quorvane_bench.exe: no manifest"]),
    Fault("kit_notice_not_shipped", "windows", "tests/kit/CMakeLists.txt",
          "install(DIRECTORY ${kit_notices} DESTINATION . COMPONENT kit EXCLUDE_FROM_ALL)",
          "install(DIRECTORY ${kit_notices} DESTINATION . COMPONENT kit EXCLUDE_FROM_ALL\n"
          "        PATTERN googletest.txt EXCLUDE)",
          ["kit_notices"], all_of=["GoogleTest has no notice in the kit"]),
    Fault("kit_part_without_its_notice", "windows", "tests/kit/notices.py",
          'r"^/usr/i686-w64-mingw32/lib/"', 'r"^/usr/i686-w64-mingw32/include/"',
          ["kit_notices"], all_of=["linked from /usr/i686-w64-mingw32/lib/", "which no notice covers"]),
    Fault("workflow_runners_a_fixed_list", "windows", ".github/workflows/windows.yml",
          "        os: ${{ fromJSON(github.event.repository.private && '[\"windows-2022\", \"windows-2025\"]' || "
          "'[\"windows-2022\", \"windows-2025\", \"windows-11-arm\"]') }}",
          '        os: ["windows-2022", "windows-2025", "windows-11-arm"]',
          ["kit_workflow_runners"], all_of=["the runners are a fixed list"]),
    Fault("workflow_without_its_x64_runner", "windows", ".github/workflows/windows.yml",
          "'[\"windows-2022\", \"windows-2025\", \"windows-11-arm\"]'", "'[\"windows-2022\", \"windows-11-arm\"]'",
          ["kit_workflow_runners"], all_of=["the x64 runners are missing from"]),
    Fault("workflow_without_a_list_of_runners", "windows", ".github/workflows/windows.yml",
          "        os: ${{", "        system: ${{",
          ["kit_workflow_runners"], all_of=["no list of runners (os:) in"]),
]


# The tests that no row names, each with why (tests/planted/reach_test.py).
WITHOUT_A_ROW = [
    Exempt("native", ["clang_format"],
           "the sources' layout as clang-format 14 lays it out: with any other version, as Debian 13 has, "
           "it is skipped, and its row could not be caught there"),
    Exempt("native", ["bench_hex_short"],
           "runs the hex benchmark briefly, so that it keeps building and running; it judges no result"),
    Exempt("windows", [Matching(r".+_stop")], "a fixture that stops a prefix's Wine server; it checks nothing"),
    Exempt("windows", ["planted_faults"],
           "the table itself: planted_runner and planted_verdicts prove its verdicts, and no row can run "
           "the whole table in its copy"),
]

# The programs of the Wine tier that the kit does not run, each with why.
OUTSIDE_THE_KIT = [
    ("quorvane_bench", "the benchmark: run-tests.cmd runs it apart from the checks, and it fails no run"),
]
