#!/usr/bin/env python3
"""Checks of the built Quorvane.dll, read with pefile.

Usage: check_dll.py DLL [unittest arguments, e.g. a test class name]
QUORVANE_FORBIDDEN_PATHS may list, separated by os.pathsep, paths that must
not appear in the file (source and build trees). The version resource's
figures and strings are checked through the Windows version API, by the
Wine tests; here, its place in the resource tree and its language.
"""
import os
import pathlib
import re
import sys
import unittest

import pefile

DLL_PATH = None
# The DLL is about 5 KiB; a symbol table or a runtime linked in by mistake
# makes it larger.
SIZE_LIMIT = 6144

# Their ordinals are checked where the loader resolves them, in the Wine tests.
EXPECTED_EXPORTS = ["RegDBDelKey_64", "RegDBSetKeyValue_64", "RegDeleteValue_64"]


def imported_functions():
    """The imports the library declares, by DLL, from the one list of them in
    platform/registry.h. Everything there exists on Windows XP;
    RegDeleteKeyExA, which does not, is looked up at run time and must never
    be imported."""
    header = pathlib.Path(__file__).resolve().parents[2] / "platform" / "registry.h"
    imports = {}
    for dll, name in re.findall(r"^  X\((\w+), (\w+),", header.read_text(), re.MULTILINE):
        imports.setdefault(dll + ".DLL", set()).add(name)
    return imports


EXPECTED_IMPORTS = imported_functions()

IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_DLLCHARACTERISTICS_NO_SEH = 0x0400
IMAGE_SCN_MEM_SHARED = 0x10000000
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
RT_VERSION = 16


def load():
    return pefile.PE(DLL_PATH)


class Headers(unittest.TestCase):
    def setUp(self):
        self.pe = load()

    def test_is_a_pe32_i386_dll(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, pefile.OPTIONAL_HEADER_MAGIC_PE)
        self.assertTrue(self.pe.FILE_HEADER.IMAGE_FILE_DLL)
        self.assertEqual(os.path.basename(DLL_PATH), "Quorvane.dll")

    def test_aslr_and_dep_on_with_relocations(self):
        flags = self.pe.OPTIONAL_HEADER.DllCharacteristics
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT)
        relocations = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
        self.assertGreater(relocations.Size, 0, "a relocatable image needs its relocations")

    def test_no_symbol_table_and_small(self):
        self.assertEqual(self.pe.FILE_HEADER.PointerToSymbolTable, 0, "a COFF symbol table")
        self.assertEqual(self.pe.FILE_HEADER.NumberOfSymbols, 0, "a COFF symbol table")
        self.assertLessEqual(os.path.getsize(DLL_PATH), SIZE_LIMIT)

    def test_no_tls_and_no_debug_directory(self):
        directories = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY
        self.assertEqual(directories[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"]].Size, 0)
        self.assertEqual(directories[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]].Size, 0)

    def test_no_section_both_writable_and_executable(self):
        for section in self.pe.sections:
            both = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE
            self.assertNotEqual(section.Characteristics & both, both, section.Name)

    def test_no_shared_writable_section(self):
        for section in self.pe.sections:
            both = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_SHARED
            self.assertNotEqual(section.Characteristics & both, both, section.Name)

    def test_declares_no_exception_handlers(self):
        # No SafeSEH table, so the image must say it has no handlers at all.
        self.assertTrue(self.pe.OPTIONAL_HEADER.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH)
        config = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
        self.assertEqual(config.Size, 0)

    def test_checksum_is_correct(self):
        self.assertNotEqual(self.pe.OPTIONAL_HEADER.CheckSum, 0)
        self.assertEqual(self.pe.OPTIONAL_HEADER.CheckSum, self.pe.generate_checksum())

    def test_loads_on_windows_xp(self):
        header = self.pe.OPTIONAL_HEADER
        self.assertLessEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), (5, 1))
        self.assertLessEqual(
            (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion), (5, 1))

    def test_entry_point_is_in_code(self):
        entry = self.pe.OPTIONAL_HEADER.AddressOfEntryPoint
        section = self.pe.get_section_by_rva(entry)
        self.assertIsNotNone(section)
        self.assertTrue(section.Characteristics & IMAGE_SCN_MEM_EXECUTE)

    def test_nothing_that_varies_between_builds(self):
        self.assertEqual(self.pe.FILE_HEADER.TimeDateStamp, 0)
        self.assertEqual(self.pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp, 0)
        content = open(DLL_PATH, "rb").read()
        for path in filter(None, os.environ.get("QUORVANE_FORBIDDEN_PATHS", "").split(os.pathsep)):
            self.assertNotIn(path.encode(), content)


class Exports(unittest.TestCase):
    def test_exactly_three_by_name(self):
        exports = load().DIRECTORY_ENTRY_EXPORT
        found = sorted(symbol.name.decode() if symbol.name else "" for symbol in exports.symbols)
        self.assertEqual(found, EXPECTED_EXPORTS)
        self.assertTrue(all(symbol.forwarder is None for symbol in exports.symbols))

    def test_module_name(self):
        pe = load()
        name = pe.get_string_at_rva(pe.DIRECTORY_ENTRY_EXPORT.struct.Name)
        self.assertEqual(name, b"Quorvane.dll")


class Imports(unittest.TestCase):
    def test_only_the_system_functions_the_code_calls(self):
        found = {}
        for entry in load().DIRECTORY_ENTRY_IMPORT:
            names = set()
            for imported in entry.imports:
                self.assertIsNotNone(imported.name, "import by ordinal from %s" % entry.dll)
                names.add(imported.name.decode())
            found[entry.dll.decode().upper()] = names
        self.assertEqual(found, EXPECTED_IMPORTS)


class Version(unittest.TestCase):
    def setUp(self):
        self.pe = load()

    def test_the_only_resource_is_one_version_in_language_0404(self):
        types = self.pe.DIRECTORY_ENTRY_RESOURCE.entries
        self.assertEqual([entry.id for entry in types], [RT_VERSION])
        names = types[0].directory.entries
        self.assertEqual([entry.id for entry in names], [1])
        self.assertEqual([entry.id for entry in names[0].directory.entries], [0x0404])

    def test_one_string_table_and_its_translation(self):
        tables, translations = [], []
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                tables.append(table.LangID.decode())
            for var in getattr(info, "Var", []):
                translations.append(var.entry.get(b"Translation"))
        self.assertEqual(tables, ["040404b0"])
        self.assertEqual(translations, ["0x0404 0x04b0"])


if __name__ == "__main__":
    DLL_PATH = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
