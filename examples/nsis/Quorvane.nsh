; Quorvane.dll for NSIS installers: one macro for each export, each putting
; the export's result code into the variable named last.
;
; Unpack the DLL first and load it by its full path, never by a bare name:
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\Quorvane.dll" "path\to\Quorvane.dll"
; Define QUORVANE_DLL before including this file to load it from elsewhere.
;
; The exports are cdecl (?c), and all their text is ANSI (m): a UTF-16 (t or
; w) string would name a key by its first character alone.
;
;   !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "Software\Vendor\App" "InstallDir" \
;                ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
;   !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "Software\Vendor\App" "InstallDir" $0
;   !insertmacro QuorvaneDeleteKey   ${QUORVANE_HKLM} "Software\Vendor\App" $0

!ifndef QUORVANE_NSH
!define QUORVANE_NSH

!ifndef QUORVANE_DLL
!define QUORVANE_DLL "$PLUGINSDIR\Quorvane.dll"
!endif

; Predefined roots, as the HKEY values the DLL takes.
!define QUORVANE_HKCR 0x80000000
!define QUORVANE_HKCU 0x80000001
!define QUORVANE_HKLM 0x80000002
!define QUORVANE_HKU 0x80000003

; nType for QuorvaneSetKeyValue.
!define QUORVANE_TYPE_TEXT 1
!define QUORVANE_TYPE_NUMBER 4

; RESULT: 0 done; 1 VALUE was null; otherwise the system's code.
!macro QuorvaneSetKeyValue ROOT KEY NAME TYPE VALUE RESULT
  System::Call '"${QUORVANE_DLL}"::RegDBSetKeyValue_64(p ${ROOT}, m "${KEY}", m "${NAME}", i ${TYPE}, m "${VALUE}") i .s ?c'
  Pop ${RESULT}
!macroend

; RESULT: 0 deleted or not there; otherwise the system's code.
!macro QuorvaneDeleteValue ROOT KEY NAME RESULT
  System::Call '"${QUORVANE_DLL}"::RegDeleteValue_64(p ${ROOT}, m "${KEY}", m "${NAME}") i .s ?c'
  Pop ${RESULT}
!macroend

; RESULT: 0 deleted; -1 missing or cannot be opened; 5 it still has subkeys;
; otherwise the system's code.
!macro QuorvaneDeleteKey ROOT KEY RESULT
  System::Call '"${QUORVANE_DLL}"::RegDBDelKey_64(p ${ROOT}, m "${KEY}") i .s ?c'
  Pop ${RESULT}
!macroend

!endif
