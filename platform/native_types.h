#pragma once
// The registry and module vocabulary the operations use, for builds that do
// not target Windows. Only what the code needs, with the values the Windows
// ABI gives them; a build for Windows takes these from <windows.h> instead.

#include <cstdint>

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPDWORD = DWORD*;
using BOOL = int;

struct NativeKeyTag;
struct NativeModuleTag;
using HKEY = NativeKeyTag*;
using PHKEY = HKEY*;
using HMODULE = NativeModuleTag*;
using FARPROC = std::intptr_t (*)();

// Calling-convention markers have no meaning on the native build.
#define WINAPI

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;

constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
