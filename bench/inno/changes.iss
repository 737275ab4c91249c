[Setup]
; What both benchmark setups share: they make the benchmark's changes, key
; after key, and time them, as the benchmark's NSIS installers do
; (bench/nsis/changes.nsh), whose environment they read. A setup that a
; change failed in writes no time. A setup includes this file after its
; ChangeKey: the changes of Key, made with Text and Number, false where one
; failed.
AppName=Quorvane benchmark setup
AppVersion=1.0
CreateAppDir=no
Uninstallable=no
; Started by the benchmark, with the benchmark's rights.
PrivilegesRequired=lowest
Compression=none

[Code]
function QueryPerformanceCounter(var Count: Int64): Boolean;
  external 'QueryPerformanceCounter@kernel32.dll stdcall';

procedure TimedChanges;
var
  Keys, Index: Integer;
  Key, Text: String;
  Number: Cardinal;
  Started, Ended: Int64;
  Done: Boolean;
begin
  Keys := StrToInt(GetEnv('QUORVANE_BENCH_KEYS'));
  Key := GetEnv('QUORVANE_BENCH_KEY');
  Text := GetEnv('QUORVANE_BENCH_TEXT');
  Number := StrToInt(GetEnv('QUORVANE_BENCH_NUMBER'));
  Done := True;
  QueryPerformanceCounter(Started);
  for Index := 0 to Keys - 1 do
    if not ChangeKey(Key + IntToStr(Index), Text, Number) then
      Done := False;
  QueryPerformanceCounter(Ended);
  if Done then
    SaveStringToFile(GetEnv('QUORVANE_BENCH_TIMES'), IntToStr(Ended - Started), False);
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssPostInstall then
    TimedChanges;
end;
