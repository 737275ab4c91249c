; Quorvane.dll for NSIS installers: one macro for each export, each putting
; the export's result code into the variable named last.
;
; Unpack the DLL first and load it by its full path, never by a bare name:
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\Quorvane.dll" "path\to\Quorvane.dll"
; Define QUORVANE_DLL before including this file to load it from elsewhere.
;
; The exports are cdecl (?c), and all their text is ANSI (m): a UTF-16 (t or
; w) string would name a key by its first character alone. Characters that
; the installer's ANSI code page lacks become "?" in the installer, before
; the call. A Unicode installer can make UTF-8 its ANSI code page (honoured
; by Windows 10 version 1903 and later): !define QUORVANE_UTF8 before
; including this file.
;
; Every text goes to the DLL through the installer's stack, never inside the
; call's own text, so it arrives byte for byte whatever it holds: quotes,
; apostrophes, backticks, $, %1, line breaks, or nothing. Each macro leaves
; the stack as it found it. When the DLL cannot be loaded, the result is the
; word "error" instead of a number.
;
;   !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "Software\Vendor\App" "InstallDir" \
;                ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
;   !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} "Software\Vendor\App" "Build" 1126 $0
;   !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "Software\Vendor\App" "InstallDir" $0
;   !insertmacro QuorvaneDeleteKey   ${QUORVANE_HKLM} "Software\Vendor\App" $0

!ifndef QUORVANE_NSH
!define QUORVANE_NSH

!ifndef QUORVANE_DLL
!define QUORVANE_DLL "$PLUGINSDIR\Quorvane.dll"
!endif

!ifdef QUORVANE_UTF8
ManifestAppendCustomString '/assembly/application/windowsSettings' '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'
!endif

; Predefined roots, as the HKEY values the DLL takes.
!define QUORVANE_HKCR 0x80000000
!define QUORVANE_HKCU 0x80000001
!define QUORVANE_HKLM 0x80000002
!define QUORVANE_HKU 0x80000003

; TYPE for QuorvaneSetKeyValue.
!define QUORVANE_TYPE_TEXT 1
!define QUORVANE_TYPE_NUMBER 4

; Writes VALUE as text (TYPE 1), or as a number (TYPE 4) that VALUE gives in
; hexadecimal: "1f" is 31, "10" is sixteen. QuorvaneSetKeyNumber takes an
; NSIS integer instead.
; RESULT: 0 done; otherwise the system's code from creating the key or
; writing the value (5: not elevated, or the key grants less than full
; access).
!macro QuorvaneSetKeyValue ROOT KEY NAME TYPE VALUE RESULT
  Push "${VALUE}"
  Push "${NAME}"
  Push "${KEY}"
  System::Call '"${QUORVANE_DLL}"::RegDBSetKeyValue_64(p ${ROOT}, m s, m s, i ${TYPE}, m s) i .s ?c'
  Pop ${RESULT}
!macroend

; Writes NUMBER, an NSIS integer (decimal, or 0x... as NSIS reads it), as a
; REG_DWORD: 100 is stored as 0x64, -1 as 0xFFFFFFFF.
; RESULT: as for QuorvaneSetKeyValue.
!macro QuorvaneSetKeyNumber ROOT KEY NAME NUMBER RESULT
  !ifndef QUORVANE_NUMBER_TEXT_DECLARED
    !define QUORVANE_NUMBER_TEXT_DECLARED
    Var /GLOBAL QuorvaneNumberText
  !endif
  ; The DLL reads numbers as hexadecimal.
  IntFmt $QuorvaneNumberText "%X" "${NUMBER}"
  !insertmacro QuorvaneSetKeyValue ${ROOT} "${KEY}" "${NAME}" ${QUORVANE_TYPE_NUMBER} \
               $QuorvaneNumberText ${RESULT}
!macroend

; RESULT: 0 deleted or not there; otherwise the system's code from opening
; the key (2: the key does not exist in the 64-bit view; 5: not elevated, or
; the key grants less than full access) or from the delete.
!macro QuorvaneDeleteValue ROOT KEY NAME RESULT
  Push "${NAME}"
  Push "${KEY}"
  System::Call '"${QUORVANE_DLL}"::RegDeleteValue_64(p ${ROOT}, m s, m s) i .s ?c'
  Pop ${RESULT}
!macroend

; Deletes one key that has no subkeys; to delete a tree, use NSIS's own
; SetRegView 64 and DeleteRegKey.
; RESULT: 0 deleted; -1 the key could not be opened with full access in the
; 64-bit view: it is missing, or the installer is not elevated, or the key
; grants less than full access (so -1 is "done" only for an elevated
; installer deleting its own key); 5 it still has subkeys; 87 KEY is empty;
; otherwise the system's code from the delete.
!macro QuorvaneDeleteKey ROOT KEY RESULT
  Push "${KEY}"
  System::Call '"${QUORVANE_DLL}"::RegDBDelKey_64(p ${ROOT}, m s) i .s ?c'
  Pop ${RESULT}
!macroend

!endif
