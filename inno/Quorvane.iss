; Quorvane.dll for Inno Setup scripts: a function for each export, for the
; [Code] of the installer and of the uninstaller, each giving the export's
; result code.
;
; Include this file with ISPP, list the DLL in [Files] for the installer, and
; install it where the uninstaller finds it:
;   #include "path\to\Quorvane.iss"
;   [Files]
;   Source: "path\to\Quorvane.dll"; Flags: dontcopy
;   Source: "path\to\Quorvane.dll"; DestDir: "{app}"
; The installer loads the DLL from its temporary folder (files:Quorvane.dll).
; The uninstaller loads it from {app}\Quorvane.dll: #define
; QuorvaneUninstallDll "{app}\other\Quorvane.dll" before the #include to
; load it from elsewhere. Call the functions in CurUninstallStepChanged at
; usUninstall, while the file is still there, then QuorvaneUnload, so that
; the uninstaller can delete it.
;
;   Result := QuorvaneSetKeyValue(HKLM64, 'Software\Vendor\App', 'InstallDir', 1, ExpandConstant('{app}'));
;   Result := QuorvaneSetKeyNumber(HKLM64, 'Software\Vendor\App', 'Build', 1126);
;   Result := QuorvaneDeleteValue(HKLM64, 'Software\Vendor\App', 'InstallDir');
;   Result := QuorvaneDeleteKey(HKLM64, 'Software\Vendor\App');
;
; Every change is in the 64-bit view. HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
; HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_CONFIG (HKCR, HKCU, HKLM,
; HKU, HKCC) pass as they are, and their 64-bit forms (HKLM64 and the rest)
; as the same keys; HKA and HKA64 are HKLM in administrative install mode
; and HKCU otherwise. The 32-bit forms (HKLM32 and the rest) are refused with
; 87 (ERROR_INVALID_PARAMETER), since the DLL never writes the 32-bit view.
; The DLL's text is ANSI: a key, name or value that the system's ANSI code
; page cannot carry exactly is refused with 1113
; (ERROR_NO_UNICODE_TRANSLATION), and nothing is written. A setup's ANSI
; code page is always the system's, so such a text can only be refused.
; On a 64-bit Windows, Inno's own RegWriteStringValue(HKLM64, ...) writes
; it, in Unicode; but it does not flush the key, says only True or False,
; not the system's result code, and HKLM64 is for a 64-bit Windows only (a
; setup that also runs on 32-bit Windows tests IsWin64 and takes HKLM). An empty key,
; name or value reaches the DLL as an empty text. Any other result is the
; export's own, as the release's README tells.

#ifndef QuorvaneUninstallDll
  #define QuorvaneUninstallDll "{app}\Quorvane.dll"
#endif

[Code]
const
  QuorvaneInvalidParameter = 87;
  QuorvaneNoUnicodeTranslation = 1113;

// Pascal passes an empty AnsiString as a null pointer, so each text goes
// with a NUL of its own at its end.
function QuorvaneSetupSet(Root: Integer; Key, Name: AnsiString; ValueType: Integer;
  Value: AnsiString): Integer;
  external 'RegDBSetKeyValue_64@files:Quorvane.dll cdecl setuponly delayload';
function QuorvaneSetupDeleteValue(Root: Integer; Key, Name: AnsiString): Integer;
  external 'RegDeleteValue_64@files:Quorvane.dll cdecl setuponly delayload';
function QuorvaneSetupDeleteKey(Root: Integer; Key: AnsiString): Integer;
  external 'RegDBDelKey_64@files:Quorvane.dll cdecl setuponly delayload';
function QuorvaneUninstallSet(Root: Integer; Key, Name: AnsiString; ValueType: Integer;
  Value: AnsiString): Integer;
  external 'RegDBSetKeyValue_64@{#QuorvaneUninstallDll} cdecl uninstallonly delayload';
function QuorvaneUninstallDeleteValue(Root: Integer; Key, Name: AnsiString): Integer;
  external 'RegDeleteValue_64@{#QuorvaneUninstallDll} cdecl uninstallonly delayload';
function QuorvaneUninstallDeleteKey(Root: Integer; Key: AnsiString): Integer;
  external 'RegDBDelKey_64@{#QuorvaneUninstallDll} cdecl uninstallonly delayload';

// Whether the ANSI code page carries Text exactly: Inno turns a character
// it lacks into "?", or into a look-alike.
function QuorvaneCarried(const Text: String): Boolean;
var
  Ansi: AnsiString;
begin
  Ansi := Text;
  Result := String(Ansi) = Text;
end;

// The predefined key that Root names, or 0 for a 32-bit form. Inno's forms
// are no handles: HKLM64 is $82000002 and HKLM32 $81000002, where the key
// is $80000002; HKA, the key of the install mode, is 1.
function QuorvaneKey(Root: Integer): Integer;
begin
  if (Root = HKA) or (Root = HKA64) then begin
    if IsAdminInstallMode then
      Result := HKEY_LOCAL_MACHINE
    else
      Result := HKEY_CURRENT_USER;
  end else if Root = HKA32 then
    Result := 0
  else if (Root >= HKCR64) and (Root <= HKCC64) then
    Result := Root - HKCR64 + HKEY_CLASSES_ROOT
  else if (Root >= HKCR32) and (Root <= HKCC32) then
    Result := 0
  else
    Result := Root;
end;

// 0 where a call may be made, or the code it is refused with.
function QuorvaneRefusal(Root: Integer; const Key, Name, Value: String): Integer;
begin
  if QuorvaneKey(Root) = 0 then
    Result := QuorvaneInvalidParameter
  else if not (QuorvaneCarried(Key) and QuorvaneCarried(Name) and QuorvaneCarried(Value)) then
    Result := QuorvaneNoUnicodeTranslation
  else
    Result := 0;
end;

function QuorvaneSetKeyValue(Root: Integer; const Key, Name: String; ValueType: Integer;
  const Value: String): Integer;
begin
  Result := QuorvaneRefusal(Root, Key, Name, Value);
  if Result <> 0 then
    exit;
  if IsUninstaller then
    Result := QuorvaneUninstallSet(QuorvaneKey(Root), Key + #0, Name + #0, ValueType, Value + #0)
  else
    Result := QuorvaneSetupSet(QuorvaneKey(Root), Key + #0, Name + #0, ValueType, Value + #0);
end;

// Number as the DWORD it is meant as: -1 is stored as $FFFFFFFF.
function QuorvaneSetKeyNumber(Root: Integer; const Key, Name: String; Number: Integer): Integer;
begin
  Result := QuorvaneSetKeyValue(Root, Key, Name, 4, Format('%.8x', [Number]));
end;

function QuorvaneDeleteValue(Root: Integer; const Key, Name: String): Integer;
begin
  Result := QuorvaneRefusal(Root, Key, Name, '');
  if Result <> 0 then
    exit;
  if IsUninstaller then
    Result := QuorvaneUninstallDeleteValue(QuorvaneKey(Root), Key + #0, Name + #0)
  else
    Result := QuorvaneSetupDeleteValue(QuorvaneKey(Root), Key + #0, Name + #0);
end;

function QuorvaneDeleteKey(Root: Integer; const Key: String): Integer;
begin
  Result := QuorvaneRefusal(Root, Key, '', '');
  if Result <> 0 then
    exit;
  if IsUninstaller then
    Result := QuorvaneUninstallDeleteKey(QuorvaneKey(Root), Key + #0)
  else
    Result := QuorvaneSetupDeleteKey(QuorvaneKey(Root), Key + #0);
end;

// Lets the uninstaller delete the DLL it loaded.
procedure QuorvaneUnload;
begin
  if IsUninstaller then
    UnloadDLL(ExpandConstant('{#QuorvaneUninstallDll}'));
end;
