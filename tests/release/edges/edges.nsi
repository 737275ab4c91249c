; A silent installer that calls each macro while its DLL cannot be loaded,
; then again once it can, then many times with long texts, and unloads the
; DLL once; and writes an uninstaller whose section undoes the change
; through the macros. Each writes its results to a file beside itself:
; edges.txt, and edges_uninstall.txt.
;   makensis -DQUORVANE_DLL_SOURCE=Quorvane.dll -DOUTFILE=edges.exe [-DANSI] edges.nsi
; It is a Unicode installer, or with -DANSI an ANSI one.
!ifndef ANSI
  Unicode true
!endif
Name "Quorvane edges"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

; The DLL's path is read when a macro runs: first a file that is not there.
!define QUORVANE_DLL "$R9"
!include "Quorvane.nsh"

!define KEY "Software\Quorvane Edges"

; Writes the stack's state: the marker pushed before the calls must be on
; top again.
!macro StackChecked
  Pop $3
  StrCpy $2 "as found"
  StrCmpS $3 "marker below the calls" +2
  StrCpy $2 "changed"
  FileWrite $9 "stack $2$\r$\n"
!macroend

; $1 repeated to COUNT characters (at most 512).
!macro Repeat COUNT
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 $1 ${COUNT}
!macroend

; The process's private memory, in bytes, into VARIABLE: the PagefileUsage
; of PROCESS_MEMORY_COUNTERS.
!macro PrivateMemory VARIABLE
  System::Call '*(i 40, i, i, i, i, i, i, i, i, i) p .r5'
  System::Call 'kernel32::K32GetProcessMemoryInfo(p -1, p r5, i 40)'
  System::Call '*$5(i, i, i, i, i, i, i, i, i .s, i)'
  Pop ${VARIABLE}
  System::Free $5
!macroend

Section
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  FileOpen $9 "$EXEDIR\edges.txt" w
  Push "marker below the calls"

  StrCpy $R9 "$PLUGINSDIR\Missing.dll"
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${KEY}" "Text" ${QUORVANE_TYPE_TEXT} "t" $0
  FileWrite $9 "missing: set $0$\r$\n"
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} "${KEY}" "Number" 1 $0
  FileWrite $9 "missing: number $0$\r$\n"
  !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "${KEY}" "Text" $0
  FileWrite $9 "missing: delete value $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${KEY}" $0
  FileWrite $9 "missing: delete key $0$\r$\n"

  StrCpy $R9 "$PLUGINSDIR\Quorvane.dll"
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${KEY}" "Text" ${QUORVANE_TYPE_TEXT} "t" $0
  FileWrite $9 "loaded: set $0$\r$\n"

  ; Calls with texts long enough for the buffer, each about 9 KB: a buffer
  ; not freed shows in the process's private memory.
  !insertmacro PrivateMemory $R7
  StrCpy $1 "a"
  !insertmacro Repeat 300
  StrCpy $R6 0
  _long_calls:
    !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${KEY}" "Long" ${QUORVANE_TYPE_TEXT} $1 $0
    IntOp $R6 $R6 + 1
    IntCmp $R6 400 0 _long_calls
  !insertmacro PrivateMemory $R8
  IntOp $R8 $R8 - $R7
  StrCpy $2 "kept"
  IntCmp $R8 1048576 +2 +2
  StrCpy $2 "grew by $R8 bytes"
  FileWrite $9 "long texts: set $0, memory $2$\r$\n"

  ; The DLL is loaded by the first macro only: one release unloads it.
  System::Call 'kernel32::GetModuleHandle(t "$PLUGINSDIR\Quorvane.dll") p .r5'
  System::Call 'kernel32::FreeLibrary(p r5)'
  System::Call 'kernel32::GetModuleHandle(t "$PLUGINSDIR\Quorvane.dll") p .r5'
  StrCpy $2 "loaded once"
  IntCmp $5 0 +2
  StrCpy $2 "loaded more than once"
  FileWrite $9 "$2$\r$\n"
  !insertmacro StackChecked
  FileClose $9
  WriteUninstaller "$EXEDIR\edges_uninstall.exe"
SectionEnd

Section "Uninstall"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  StrCpy $R9 "$PLUGINSDIR\Quorvane.dll"
  FileOpen $9 "$INSTDIR\edges_uninstall.txt" w
  Push "marker below the calls"
  !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "${KEY}" "Text" $0
  FileWrite $9 "uninstall: delete value $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${KEY}" $0
  FileWrite $9 "uninstall: delete key $0$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${KEY}" $0
  FileWrite $9 "uninstall: delete key again $0$\r$\n"
  !insertmacro StackChecked
  FileClose $9
SectionEnd
