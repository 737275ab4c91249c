; Quorvane.dll for NSIS installers: one macro for each export, each putting
; the export's result code into the variable named last.
;
; Unpack the DLL first and load it by its full path, never by a bare name:
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\Quorvane.dll" "path\to\Quorvane.dll"
; Define QUORVANE_DLL before including this file to load it from elsewhere.
;
; The exports are cdecl (?c), and all their text is ANSI. Each macro turns
; every text into the installer's ANSI code page itself, into a buffer as
; large as the longest text needs, so a text arrives whole, never cut at the
; installer's string length. Characters that the ANSI code page lacks become
; "?". A Unicode installer can make UTF-8 its ANSI code page, so that any
; text arrives as it is: !define QUORVANE_UTF8 before including this file.
; Windows honours that from Windows 10 version 1903 on; on an older Windows
; (Windows Server 2016 and 2019 among them) every macro then writes nothing
; and gives 1113 (ERROR_NO_UNICODE_TRANSLATION), never text turned to "?".
; Include this file after "Unicode true".
;
; Every text goes to the DLL through the installer's stack, never inside the
; call's own text, so it arrives byte for byte whatever it holds: quotes,
; apostrophes, backticks, $, %1, line breaks, or nothing. Each macro leaves
; the stack as it found it. When the DLL cannot be loaded, the result is the
; word "error" instead of a number; when no buffer can be had, 8
; (ERROR_NOT_ENOUGH_MEMORY), and nothing is written.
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

; A text's ANSI form takes at most three bytes for each UTF-16 unit.
!define /math _QUORVANE_ANSI_BYTES ${NSIS_MAX_STRLEN} * 3
!define /math _QUORVANE_BUFFER_BYTES ${_QUORVANE_ANSI_BYTES} * 3

; What the macros share, declared with the first one used: a counter that
; makes each use's labels its own, the buffer of one call's texts, and the
; code page, asked for once. Where the second and third texts are in the
; buffer is declared with the first call that has them: a variable that no
; call uses would be a warning.
!macro _QuorvaneDeclare
  !ifndef _QUORVANE_DECLARED
    !define _QUORVANE_DECLARED
    !define _QUORVANE_USE 0
    Var /GLOBAL QuorvaneBuffer
    Var /GLOBAL QuorvaneResult
    !ifdef QUORVANE_UTF8
      Var /GLOBAL QuorvaneCodePage
    !endif
  !endif
  !define /redef /math _QUORVANE_USE ${_QUORVANE_USE} + 1
!macroend

; Writes the ANSI form of TEXT at AT, a place of _QUORVANE_ANSI_BYTES in the
; call's buffer. TEXT reaches the conversion through the stack.
!macro _QuorvaneText AT TEXT
  Push "${TEXT}"
  !ifdef NSIS_UNICODE
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0, w s, i -1, p ${AT}, i ${_QUORVANE_ANSI_BYTES}, p 0, p 0)'
  !else
    System::Call 'kernel32::lstrcpynA(p ${AT}, m s, i ${_QUORVANE_ANSI_BYTES})'
  !endif
!macroend

; Calls the export CALL with the ANSI forms of its TEXTS (1 to 3: KEY, then
; NAME, then VALUE), at $QuorvaneBuffer, $QuorvaneNameText and
; $QuorvaneValueText, and puts its result into RESULT; or refuses, as the
; header says, and calls nothing. RESULT is written last: it may be a
; variable that a text is read from.
!macro _QuorvaneCall CALL TEXTS KEY NAME VALUE RESULT
  !insertmacro _QuorvaneDeclare
  !define _QUORVANE_THIS ${_QUORVANE_USE}
  !ifdef QUORVANE_UTF8
    StrCmp $QuorvaneCodePage "" 0 +3
    System::Call 'kernel32::GetACP() i .s'
    Pop $QuorvaneCodePage
    StrCpy $QuorvaneResult 1113
    StrCmp $QuorvaneCodePage 65001 0 _quorvane_done_${_QUORVANE_THIS}
  !endif
  StrCpy $QuorvaneResult 8
  System::Alloc ${_QUORVANE_BUFFER_BYTES}
  Pop $QuorvaneBuffer
  IntCmp $QuorvaneBuffer 0 _quorvane_done_${_QUORVANE_THIS}
  !insertmacro _QuorvaneText $QuorvaneBuffer "${KEY}"
  !if ${TEXTS} > 1
    !ifndef _QUORVANE_NAME_DECLARED
      !define _QUORVANE_NAME_DECLARED
      Var /GLOBAL QuorvaneNameText
    !endif
    IntOp $QuorvaneNameText $QuorvaneBuffer + ${_QUORVANE_ANSI_BYTES}
    !insertmacro _QuorvaneText $QuorvaneNameText "${NAME}"
  !endif
  !if ${TEXTS} > 2
    !ifndef _QUORVANE_VALUE_DECLARED
      !define _QUORVANE_VALUE_DECLARED
      Var /GLOBAL QuorvaneValueText
    !endif
    IntOp $QuorvaneValueText $QuorvaneNameText + ${_QUORVANE_ANSI_BYTES}
    !insertmacro _QuorvaneText $QuorvaneValueText "${VALUE}"
  !endif
  System::Call '"${QUORVANE_DLL}"::${CALL} i .s ?c'
  Pop $QuorvaneResult
  System::Free $QuorvaneBuffer
  _quorvane_done_${_QUORVANE_THIS}:
  StrCpy ${RESULT} $QuorvaneResult
  !undef _QUORVANE_THIS
!macroend

; Writes VALUE as text (TYPE 1), or as a number (TYPE 4) that VALUE gives in
; hexadecimal: "1f" is 31, "10" is sixteen. QuorvaneSetKeyNumber takes an
; NSIS integer instead.
; RESULT: 0 done; otherwise the system's code from creating the key or
; writing the value (5: not elevated, or the key grants less than full
; access), or a refusal as above.
!macro QuorvaneSetKeyValue ROOT KEY NAME TYPE VALUE RESULT
  !insertmacro _QuorvaneCall \
    'RegDBSetKeyValue_64(p ${ROOT}, p $QuorvaneBuffer, p $QuorvaneNameText, i ${TYPE}, p $QuorvaneValueText)' \
    3 "${KEY}" "${NAME}" "${VALUE}" ${RESULT}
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
; the key grants less than full access) or from the delete, or a refusal as
; above.
!macro QuorvaneDeleteValue ROOT KEY NAME RESULT
  !insertmacro _QuorvaneCall \
    'RegDeleteValue_64(p ${ROOT}, p $QuorvaneBuffer, p $QuorvaneNameText)' \
    2 "${KEY}" "${NAME}" "" ${RESULT}
!macroend

; Deletes one key that has no subkeys; to delete a tree, use NSIS's own
; SetRegView 64 and DeleteRegKey.
; RESULT: 0 deleted; -1 the key could not be opened with full access in the
; 64-bit view: it is missing, or the installer is not elevated, or the key
; grants less than full access (so -1 is "done" only for an elevated
; installer deleting its own key); 5 it still has subkeys; 87 KEY is empty;
; otherwise the system's code from the delete, or a refusal as above.
!macro QuorvaneDeleteKey ROOT KEY RESULT
  !insertmacro _QuorvaneCall 'RegDBDelKey_64(p ${ROOT}, p $QuorvaneBuffer)' 1 "${KEY}" "" "" ${RESULT}
!macroend

!endif
