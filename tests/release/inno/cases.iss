; A setup that calls each function of Quorvane.iss, in the installer and in
; the uninstaller, and writes a line for each result to the file that
; /results=PATH names, with what Inno's own registry functions then read.
;   ISCC /DQuorvaneInclude=PATH /DQuorvaneDll=PATH cases.iss
#include QuorvaneInclude

[Setup]
AppName=Quorvane Inno Cases
AppVersion=1.0
DefaultDirName={commonpf}\Quorvane Inno Cases
PrivilegesRequired=admin
DisableDirPage=yes
DisableProgramGroupPage=yes
Compression=none

[Files]
Source: "{#QuorvaneDll}"; Flags: dontcopy
Source: "{#QuorvaneDll}"; DestDir: "{app}"

[Code]
const
  Key = 'Software\Quorvane Inno Test';

var
  Results: TArrayOfString;

function RegOpenKeyExW(Root: Integer; Path: String; Options, Access: Cardinal; var Handle: Integer): Integer;
  external 'RegOpenKeyExW@advapi32.dll stdcall';
function ConvertStringSecurityDescriptorToSecurityDescriptorW(Sddl: String; Revision: Cardinal;
  var Descriptor: Integer; Size: Integer): Boolean;
  external 'ConvertStringSecurityDescriptorToSecurityDescriptorW@advapi32.dll stdcall';
function RegSetKeySecurity(Handle: Integer; Information: Cardinal; Descriptor: Integer): Integer;
  external 'RegSetKeySecurity@advapi32.dll stdcall';
function RegCloseKey(Handle: Integer): Integer;
  external 'RegCloseKey@advapi32.dll stdcall';
function LocalFree(Memory: Integer): Integer;
  external 'LocalFree@kernel32.dll stdcall';

procedure Note(const Line: String);
begin
  SetArrayLength(Results, GetArrayLength(Results) + 1);
  Results[GetArrayLength(Results) - 1] := Line;
end;

procedure SaveResults;
begin
  SaveStringsToUTF8File(ExpandConstant('{param:results}'), Results, True);
  SetArrayLength(Results, 0);
end;

// Text repeated to Count characters, by doubling.
function Repeated(const Text: String; Count: Integer): String;
begin
  Result := Text;
  while Length(Result) < Count do
    Result := Result + Result;
  Result := Copy(Result, 1, Count);
end;

// Where Inno reads the 64-bit view: on 32-bit Windows, with its one view,
// Inno refuses HKLM64.
function Native: Integer;
begin
  if IsWin64 then
    Result := HKLM64
  else
    Result := HKLM;
end;

// A text set, and what Inno reads back where the set gave 0.
procedure SetText(const What: String; Root: Integer; const Path, Name, Text: String);
var
  Code: Integer;
  Found: String;
begin
  Code := QuorvaneSetKeyValue(Root, Path, Name, 1, Text);
  if Code <> 0 then
    Note(What + ' ' + IntToStr(Code))
  else if not RegQueryStringValue(Native, Path, Name, Found) then
    Note(What + ' 0, not read back')
  else if Found = Text then
    Note(What + ' 0, read back the same')
  else
    Note(What + ' 0, read back as ' + Found);
end;

procedure SetNumber(const What, Name, Text: String);
var
  Number: Cardinal;
begin
  Note(What + ' ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key, Name, 4, Text)));
  if RegQueryDWordValue(Native, Key, Name, Number) then
    Note(What + ' reads ' + Format('%.8x', [Number]));
end;

// Whether Inno finds the value Name of Path below Root.
procedure ReadBack(const What: String; Root: Integer; const Path, Name: String);
begin
  if RegValueExists(Root, Path, Name) then
    Note(What + ' read back')
  else
    Note(What + ' not read back');
end;

// Each form of a root: its own, its 64-bit form, its 32-bit form; and
// whether Inno finds the values of each in the 64-bit view of the key it
// names.
procedure Roots(const What: String; Root, Root64, Root32: Integer; const Path: String);
var
  Seen: Integer;
begin
  Note(What + ' ' + IntToStr(QuorvaneSetKeyValue(Root, Path, 'Root', 1, 'its own')));
  Note(What + '64 ' + IntToStr(QuorvaneSetKeyValue(Root64, Path, 'Root64', 1, 'its 64-bit form')));
  Note(What + '32 ' + IntToStr(QuorvaneSetKeyValue(Root32, Path, 'Root32', 1, 'its 32-bit form')));
  if IsWin64 then
    Seen := Root64
  else
    Seen := Root;
  ReadBack(What, Seen, Path, 'Root');
  ReadBack(What + '64', Seen, Path, 'Root64');
  ReadBack(What + '32', Seen, Path, 'Root32');
  Note(What + '32 delete value ' + IntToStr(QuorvaneDeleteValue(Root32, Path, 'Root')));
  Note(What + '32 delete key ' + IntToStr(QuorvaneDeleteKey(Root32, Path)));
  Note(What + '64 delete key ' + IntToStr(QuorvaneDeleteKey(Root64, Path)));
end;

// Gives the key Path below HKLM, in the 64-bit view, the DACL that Sddl
// says; its owner may always change it, whatever the DACL grants.
function SetDacl(const Path, Sddl: String): Boolean;
var
  Handle, Descriptor: Integer;
begin
  Result := False;
  // WRITE_DAC | KEY_WOW64_64KEY
  if RegOpenKeyExW(HKEY_LOCAL_MACHINE, Path, 0, $40100, Handle) <> 0 then
    exit;
  if ConvertStringSecurityDescriptorToSecurityDescriptorW(Sddl, 1, Descriptor, 0) then begin
    // DACL_SECURITY_INFORMATION
    Result := RegSetKeySecurity(Handle, 4, Descriptor) = 0;
    LocalFree(Descriptor);
  end;
  RegCloseKey(Handle);
end;

// A key whose DACL grants everyone KEY_READ alone.
procedure Denied;
var
  Path: String;
begin
  Path := Key + '\Denied';
  Note('denied: set ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Path, 'Name', 1, 'x')));
  if not SetDacl(Path, 'D:(A;;KR;;;WD)') then
    Note('denied: its DACL not set');
  Note('denied: set again ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Path, 'Name', 1, 'y')));
  Note('denied: delete value ' + IntToStr(QuorvaneDeleteValue(HKLM64, Path, 'Name')));
  Note('denied: delete key ' + IntToStr(QuorvaneDeleteKey(HKLM64, Path)));
  if not SetDacl(Path, 'D:(A;;KA;;;WD)') then
    Note('denied: its DACL not given back');
  Note('denied: delete key once granted ' + IntToStr(QuorvaneDeleteKey(HKLM64, Path)));
end;

procedure Install;
begin
  SetText('text', HKLM64, Key, 'Text', 'hello');
  SetText('empty', HKLM64, Key, 'Empty', '');
  SetText('default', HKLM64, Key, '', 'the default value');
  SetText('marks', HKLM64, Key, 'Marks', 'say "hi", it''s {app} {{ } %1 %%' + #13#10 + 'and a line' + #10);
  SetText('western', HKLM64, Key, 'Western', 'Caf' + #$E9 + ' Gr' + #$F6 + #$DF + 'e');
  SetText('japanese', HKLM64, Key, 'Japanese', #$65E5#$672C#$8A9E#$30BD#$8868);
  SetText('japanese name', HKLM64, Key, #$540D#$524D, 'a name');
  SetText('japanese key', HKLM64, Key + '\' + #$30C7#$30FC#$30BF, 'Name', 'a key');
  Note('japanese name deleted ' + IntToStr(QuorvaneDeleteValue(HKLM64, Key, #$540D#$524D)));
  SetText('emoji', HKLM64, Key, 'Emoji', #$D83D#$DE00);
  SetText('longest name', HKLM64, Key, StringOfChar('n', 16383), 'the registry''s longest name');
  SetText('long text', HKLM64, Key, 'LongText', Repeated('0123456789', 65540));
  Note('name past the longest ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key, StringOfChar('n', 65535), 1, 'x')));
  Note('key past the longest ' + IntToStr(QuorvaneSetKeyValue(HKLM64, StringOfChar('k', 65535), 'Name', 1, 'x')));

  Note('number -1 ' + IntToStr(QuorvaneSetKeyNumber(HKLM64, Key, 'MinusOne', -1)));
  Note('number 100 ' + IntToStr(QuorvaneSetKeyNumber(HKLM64, Key, 'Hundred', 100)));
  SetNumber('hex 10', 'Hex10', '10');
  SetNumber('hex 1A', 'Hex1A', '1A');
  SetNumber('hex 0x1a', 'Hex0x1a', '0x1a');
  SetNumber('hex tab 0X1F', 'HexTab0X1F', #9 + '0X1F');
  SetNumber('hex +1A', 'HexPlus1A', ' +1A');
  SetNumber('hex -1', 'HexMinus1', '-1');
  SetNumber('hex 12G', 'Hex12G', '12G');
  SetNumber('hex -100000000', 'HexMinus100000000', '-100000000');
  SetNumber('hex 100000000', 'Hex100000000', '100000000');
  SetNumber('hex xyz', 'HexXyz', 'xyz');
  SetNumber('hex empty', 'HexEmpty', '');
  Note('other type ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key + '\Created', 'Name', 3, 'x')));

  Roots('HKCR', HKCR, HKCR64, HKCR32, 'Quorvane Inno Test');
  Roots('HKCU', HKCU, HKCU64, HKCU32, Key);
  Roots('HKLM', HKLM, HKLM64, HKLM32, Key + '\Roots');
  Roots('HKU', HKU, HKU64, HKU32, '.DEFAULT\Software\Quorvane Inno Test');
  Roots('HKCC', HKCC, HKCC64, HKCC32, 'Software\Quorvane Inno Test');
  Roots('HKA', HKA, HKA64, HKA32, Key + '\Auto');

  Note('delete value ' + IntToStr(QuorvaneDeleteValue(HKLM64, Key, 'Text')));
  Note('delete value again ' + IntToStr(QuorvaneDeleteValue(HKLM64, Key, 'Text')));
  Note('delete value below a missing key ' + IntToStr(QuorvaneDeleteValue(HKLM64, Key + '\Missing', 'Text')));
  Note('delete missing key ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Missing')));
  Note('delete no key ' + IntToStr(QuorvaneDeleteKey(HKLM64, '')));
  Note('set child ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key + '\Parent\Child', 'Name', 1, 'x')));
  Note('delete parent ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Parent')));
  Note('delete child ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Parent\Child')));
  Note('delete parent again ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Parent')));

  Denied;
  Note('uninstall value ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key + '\Uninstall', 'Value', 1, 'x')));
  // Last, where the test finds the uninstaller.
  Note(ExpandConstant('{uninstallexe}'));
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssPostInstall then begin
    Install;
    SaveResults;
  end;
end;

procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep = usUninstall then begin
    Note('uninstall: set empty ' + IntToStr(QuorvaneSetKeyValue(HKLM64, Key + '\Uninstall', 'Empty', 1, '')));
    Note('uninstall: delete value ' + IntToStr(QuorvaneDeleteValue(HKLM64, Key + '\Uninstall', 'Value')));
    Note('uninstall: delete key ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Uninstall')));
    Note('uninstall: delete key again ' + IntToStr(QuorvaneDeleteKey(HKLM64, Key + '\Uninstall')));
    QuorvaneUnload;
    SaveResults;
  end;
end;
