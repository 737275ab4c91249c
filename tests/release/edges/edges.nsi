; A silent installer that calls each macro while its DLL cannot be loaded,
; then again once it can, then many times with long texts, unloads the DLL
; once, and writes through each of NSIS's root words; and writes an
; uninstaller whose section undoes the change through the macros, then
; tries to delete the DLL before and after QuorvaneUnload. Each writes its results to a file beside itself:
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
!define ROOTS_KEY "Software\Quorvane Edges Roots"

; Sets a value through the root ROOT, reads it back through NSIS's root word
; WORD, deletes the key again, and writes what each gave.
!macro RootReached ROOT WORD WHAT
  !insertmacro QuorvaneSetKeyValue ${ROOT} "${ROOTS_KEY}" "Word" ${QUORVANE_TYPE_TEXT} "${WORD}" $0
  SetRegView 64
  ReadRegStr $2 ${WORD} "${ROOTS_KEY}" "Word"
  !insertmacro QuorvaneDeleteKey ${ROOT} "${ROOTS_KEY}" $1
  FileWrite $9 "root ${WHAT}: set $0, read back $2, delete key $1$\r$\n"
!macroend

; Writes whether the file PATH is there still, after a Delete, as WHAT.
!macro DeletedOrKept PATH WHAT
  Delete "${PATH}"
  StrCpy $2 "deleted"
  IfFileExists "${PATH}" 0 +2
  StrCpy $2 "kept"
  FileWrite $9 "${WHAT}, the DLL $2$\r$\n"
!macroend

; Writes the stack's state: the marker pushed before the calls must be on
; top again.
!macro StackChecked
  Pop $3
  StrCpy $2 "changed"
  StrCmpS $3 "marker below the calls" 0 +2
  StrCpy $2 "as found"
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

  !insertmacro RootReached HKCR HKCR HKCR
  !insertmacro RootReached HKEY_CLASSES_ROOT HKEY_CLASSES_ROOT HKEY_CLASSES_ROOT
  !insertmacro RootReached HKCU HKCU HKCU
  !insertmacro RootReached HKEY_CURRENT_USER HKEY_CURRENT_USER HKEY_CURRENT_USER
  !insertmacro RootReached HKLM HKLM HKLM
  !insertmacro RootReached HKEY_LOCAL_MACHINE HKEY_LOCAL_MACHINE HKEY_LOCAL_MACHINE
  !insertmacro RootReached HKU HKU HKU
  !insertmacro RootReached HKEY_USERS HKEY_USERS HKEY_USERS
  !insertmacro RootReached HKCC HKCC HKCC
  !insertmacro RootReached HKEY_CURRENT_CONFIG HKEY_CURRENT_CONFIG HKEY_CURRENT_CONFIG
  StrCpy $R5 ${QUORVANE_HKCU}
  !insertmacro RootReached $R5 HKCU variable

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
  !insertmacro DeletedOrKept "$PLUGINSDIR\Quorvane.dll" "uninstall: loaded"
  !insertmacro QuorvaneUnload
  !insertmacro DeletedOrKept "$PLUGINSDIR\Quorvane.dll" "uninstall: unloaded"
  ; A second unload has nothing to let go, and a macro after it loads anew.
  !insertmacro QuorvaneUnload
  FileWrite $9 "uninstall: unloaded again, nothing done$\r$\n"
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "${KEY}" $0
  FileWrite $9 "uninstall: after the unload, delete key $0$\r$\n"
  !insertmacro StackChecked
  FileClose $9
SectionEnd
