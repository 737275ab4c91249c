; An installer that records an application's place in the 64-bit view
; through Quorvane.dll, and its uninstaller, which deletes what the
; installer wrote and then the DLL. From the unpacked release's folder:
;   makensis examples/nsis/example.nsi
; writes examples/nsis/QuorvaneExampleSetup.exe. A call that fails stops
; the installer or the uninstaller with a message (exit code 2 when silent).
Unicode true
Name "Quorvane NSIS Example"
OutFile "QuorvaneExampleSetup.exe"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\Quorvane NSIS Example"

; UTF-8 as the installer's ANSI code page, so that any text reaches the DLL
; (Windows 10 version 1903 and later).
!define QUORVANE_UTF8
; Where the macros load the DLL from, read as they run.
Var QuorvaneDll
!define QUORVANE_DLL "$QuorvaneDll"
!include "..\..\nsis\Quorvane.nsh"

!define APP_KEY "Software\Quorvane NSIS Example"

; Stops where the call before it gave a result in $0 other than 0.
!macro StopUnlessDone WHAT
  StrCmp $0 0 +3
    MessageBox MB_ICONSTOP "Quorvane: ${WHAT} failed with $0" /SD IDOK
    Abort
!macroend

Section "Install"
  ; The installer's own copy, for its calls.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "..\..\bin\Quorvane.dll"
  StrCpy $QuorvaneDll "$PLUGINSDIR\Quorvane.dll"
  !insertmacro QuorvaneSetKeyValue HKLM "${APP_KEY}" "InstallDir" ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
  !insertmacro StopUnlessDone "writing InstallDir"
  !insertmacro QuorvaneSetKeyNumber HKLM "${APP_KEY}" "Build" 1126 $0
  !insertmacro StopUnlessDone "writing Build"
  ; The uninstaller's copy, and the uninstaller.
  SetOutPath "$INSTDIR"
  File "..\..\bin\Quorvane.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section "Uninstall"
  ; The copy the installer left; where it is gone, the uninstaller's own,
  ; unpacked again.
  StrCpy $QuorvaneDll "$INSTDIR\Quorvane.dll"
  IfFileExists "$QuorvaneDll" have_dll
    InitPluginsDir
    File "/oname=$PLUGINSDIR\Quorvane.dll" "..\..\bin\Quorvane.dll"
    StrCpy $QuorvaneDll "$PLUGINSDIR\Quorvane.dll"
  have_dll:
  !insertmacro QuorvaneDeleteValue HKLM "${APP_KEY}" "InstallDir" $0
  !insertmacro StopUnlessDone "deleting InstallDir"
  !insertmacro QuorvaneDeleteValue HKLM "${APP_KEY}" "Build" $0
  !insertmacro StopUnlessDone "deleting Build"
  !insertmacro QuorvaneDeleteKey HKLM "${APP_KEY}" $0
  !insertmacro StopUnlessDone "deleting the key"
  ; The DLL is in use until it is let go.
  !insertmacro QuorvaneUnload
  Delete "$INSTDIR\Quorvane.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
