; A silent setup that records an application's place in the 64-bit view
; through Quorvane.dll, and whose uninstaller deletes it again. Each result
; code goes to the setup's log (/LOG=FILE), as "Quorvane: WHAT RESULT".
; From the unpacked release's folder:
;   ISCC examples\inno\example.iss
; writes examples\inno\Output\QuorvaneInnoExampleSetup.exe.
#include "..\..\inno\Quorvane.iss"

[Setup]
AppName=Quorvane Inno Example
AppVersion=1.0
DefaultDirName={autopf}\Quorvane Inno Example
PrivilegesRequired=admin
DisableDirPage=yes
DisableProgramGroupPage=yes
OutputBaseFilename=QuorvaneInnoExampleSetup

[Files]
; The installer's copy, for its own calls; the uninstaller's, in {app}.
Source: "..\..\bin\Quorvane.dll"; Flags: dontcopy
Source: "..\..\bin\Quorvane.dll"; DestDir: "{app}"

[Code]
const
  AppKey = 'Software\Quorvane Inno Example';

procedure Report(const What: String; Code: Integer);
begin
  Log('Quorvane: ' + What + ' ' + IntToStr(Code));
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep <> ssPostInstall then
    exit;
  Report('set InstallDir', QuorvaneSetKeyValue(HKLM64, AppKey, 'InstallDir', 1, ExpandConstant('{app}')));
  Report('set Build', QuorvaneSetKeyNumber(HKLM64, AppKey, 'Build', 1126));
  // An empty text is stored as one.
  Report('set Empty', QuorvaneSetKeyValue(HKLM64, AppKey, 'Empty', 1, ''));
  // A value deleted, and deleted again: it is not there, as asked.
  QuorvaneSetKeyValue(HKLM64, AppKey, 'Pending', 1, 'copying');
  Report('delete Pending', QuorvaneDeleteValue(HKLM64, AppKey, 'Pending'));
  Report('delete Pending again', QuorvaneDeleteValue(HKLM64, AppKey, 'Pending'));
  // -1: the key could not be opened, here because it is not there.
  Report('delete missing key', QuorvaneDeleteKey(HKLM64, AppKey + '\Missing'));
  // The DLL never writes the 32-bit view.
  Report('set in the 32-bit view', QuorvaneSetKeyValue(HKLM32, AppKey, 'Build', 1, '1126'));
  // 1113: text that the system's ANSI code page cannot carry; nothing is written.
  Report('set Unicode', QuorvaneSetKeyValue(HKLM64, AppKey, 'Unicode', 1, #$2603#$D83D#$DE00));
end;

procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep <> usUninstall then
    exit;
  Report('uninstall: delete value', QuorvaneDeleteValue(HKLM64, AppKey, 'InstallDir'));
  QuorvaneDeleteValue(HKLM64, AppKey, 'Build');
  QuorvaneDeleteValue(HKLM64, AppKey, 'Empty');
  Report('uninstall: delete key', QuorvaneDeleteKey(HKLM64, AppKey));
  // The uninstaller then deletes the DLL with the rest of {app}.
  QuorvaneUnload;
end;
