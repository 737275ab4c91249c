; A silent installer that records an application's place in the 64-bit view
; through Quorvane.dll, and writes each result code to quorvane_example.txt
; beside itself.
;   makensis -DQUORVANE_DLL_SOURCE=path\to\Quorvane.dll -DOUTFILE=example.exe example.nsi
Unicode true
Name "Quorvane example"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent
InstallDir "$PROGRAMFILES64\Quorvane Example"

!include "Quorvane.nsh"

!define APP_KEY "Software\Quorvane NSIS Example"

Section
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  FileOpen $9 "$EXEDIR\quorvane_example.txt" w

  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}" "InstallDir" ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
  FileWrite $9 "set InstallDir $0$\r$\n"
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}" "Build" ${QUORVANE_TYPE_NUMBER} "466" $0
  FileWrite $9 "set Build $0$\r$\n"

  ; A value and a key of a step that is undone again.
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}\Pending" "Step" ${QUORVANE_TYPE_TEXT} "copying" $0
  FileWrite $9 "set Pending $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${APP_KEY}" $0
  FileWrite $9 "delete parent $0$\r$\n"
  !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "${APP_KEY}\Pending" "Step" $0
  FileWrite $9 "delete Step $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${APP_KEY}\Pending" $0
  FileWrite $9 "delete Pending $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${APP_KEY}\Pending" $0
  FileWrite $9 "delete Pending again $0$\r$\n"

  FileClose $9
SectionEnd
