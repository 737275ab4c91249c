; Quorvane.dll for NSIS installers: one macro for each export, each putting
; the export's result code into the variable named last, and QuorvaneUnload,
; which lets the DLL go.
;
; Unpack the DLL first and load it by its full path, never by a bare name:
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\Quorvane.dll" "path\to\Quorvane.dll"
; Define QUORVANE_DLL before including this file to load it from elsewhere;
; the path is read when a macro runs, so it may name a variable:
;   Var QuorvaneDll
;   !define QUORVANE_DLL "$QuorvaneDll"
; An uninstaller loads the DLL in either of two ways: the copy the installer
; left in $INSTDIR, or its own, unpacked again into $PLUGINSDIR with the
; same two lines as above in the uninstaller's section (the uninstaller then
; carries the DLL). Either way, !insertmacro QuorvaneUnload after its last
; macro lets the DLL go: until then the file is in use, and Delete leaves a
; loaded $INSTDIR\Quorvane.dll where it is.
;
; ROOT is one of NSIS's own root words, HKCR, HKCU, HKLM, HKU or HKCC, or its
; long name (HKEY_LOCAL_MACHINE and the rest), or ${QUORVANE_HKLM} and the
; other defines below, or a number or a variable holding a root's HKEY value.
; Any other word stops the compile.
;
; The exports are cdecl (?c), and all their text is ANSI. Each macro turns
; every text into the installer's ANSI code page, long ones into a buffer as
; large as the longest text needs, so a text arrives whole, never cut at the
; installer's string length. A text with a character that the ANSI code
; page lacks is refused with 1113 (ERROR_NO_UNICODE_TRANSLATION), and
; nothing is written: no character turns into "?" or into a look-alike. A
; Unicode installer can make UTF-8 its ANSI code page, so that any text
; arrives as it is: !define QUORVANE_UTF8 before including this file.
; Windows honours that from Windows 10 version 1903 on; on an older Windows
; (Windows Server 2016 and 2019 among them) every macro then writes nothing
; and gives 1113 (ERROR_NO_UNICODE_TRANSLATION), never text turned to "?".
; Include this file after "Unicode true".
;
; Every text goes to the DLL through the installer's stack, never inside the
; call's own text, so it arrives byte for byte whatever it holds: quotes,
; apostrophes, backticks, $, %1, line breaks, or nothing. Each macro leaves
; the stack as it found it. The DLL is loaded with the first macro that
; runs, and stays loaded until QuorvaneUnload. When it cannot be loaded,
; the result is the word "error" instead of a number; when no buffer can be
; had for long texts, 8 (ERROR_NOT_ENOUGH_MEMORY), and nothing is written.
; The macros work in the uninstaller's sections and functions as in the
; installer's.
;
;   !insertmacro QuorvaneSetKeyValue HKLM "Software\Vendor\App" "InstallDir" \
;                ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
;   !insertmacro QuorvaneSetKeyNumber HKLM "Software\Vendor\App" "Build" 1126 $0
;   !insertmacro QuorvaneDeleteValue HKLM "Software\Vendor\App" "InstallDir" $0
;   !insertmacro QuorvaneDeleteKey   HKLM "Software\Vendor\App" $0
;   !insertmacro QuorvaneUnload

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

; NSIS's own root words, short and long, as the same values.
!define _QUORVANE_ROOT_HKCR 0x80000000
!define _QUORVANE_ROOT_HKEY_CLASSES_ROOT 0x80000000
!define _QUORVANE_ROOT_HKCU 0x80000001
!define _QUORVANE_ROOT_HKEY_CURRENT_USER 0x80000001
!define _QUORVANE_ROOT_HKLM 0x80000002
!define _QUORVANE_ROOT_HKEY_LOCAL_MACHINE 0x80000002
!define _QUORVANE_ROOT_HKU 0x80000003
!define _QUORVANE_ROOT_HKEY_USERS 0x80000003
!define _QUORVANE_ROOT_HKCC 0x80000005
!define _QUORVANE_ROOT_HKEY_CURRENT_CONFIG 0x80000005

; TYPE for QuorvaneSetKeyValue.
!define QUORVANE_TYPE_TEXT 1
!define QUORVANE_TYPE_NUMBER 4

; Texts that are short together, as most are, reach the DLL through the
; System plugin's own conversion to ANSI ("m"), which holds about
; NSIS_MAX_STRLEN bytes: a quarter of that in UTF-16 units takes at most
; three quarters, in any code page. Longer ones go through a buffer.
!define /math _QUORVANE_SHORT_TEXTS ${NSIS_MAX_STRLEN} / 4
; A text's ANSI form takes at most three bytes for each UTF-16 unit.
!define /math _QUORVANE_ANSI_BYTES ${NSIS_MAX_STRLEN} * 3
!define /math _QUORVANE_BUFFER_BYTES ${_QUORVANE_ANSI_BYTES} * 3

; What the macros share, declared with the first one used: a counter that
; makes each use's labels its own; the DLL's exports, looked up once; the
; code page, asked for once; and how a call's texts are passed.
!macro _QuorvaneDeclare
  !ifndef _QUORVANE_DECLARED
    !define _QUORVANE_DECLARED
    !define _QUORVANE_USE 0
    Var /GLOBAL QuorvaneModule
    Var /GLOBAL QuorvaneSetProc
    Var /GLOBAL QuorvaneDeleteValueProc
    Var /GLOBAL QuorvaneDeleteKeyProc
    Var /GLOBAL QuorvaneResult
    Var /GLOBAL QuorvaneArgument
    !ifdef NSIS_UNICODE
      Var /GLOBAL QuorvaneLength
      Var /GLOBAL QuorvaneBuffer
    !endif
    !ifdef QUORVANE_UTF8
      Var /GLOBAL QuorvaneCodePage
    !endif
  !endif
  !define /redef /math _QUORVANE_USE ${_QUORVANE_USE} + 1
!macroend

; Loads the DLL and looks up its exports, the first time in this process
; only (the installer and the uninstaller each once); this also unpacks the
; System plugin, which the calls then reach directly. When the DLL or an
; export cannot be had, $QuorvaneSetProc stays empty and the next call tries
; again.
!macro _QuorvaneLoad
  StrCmp $QuorvaneSetProc "" 0 _quorvane_loaded_${_QUORVANE_USE}
  !ifdef NSIS_UNICODE
    System::Call 'kernel32::LoadLibraryW(w "${QUORVANE_DLL}") p .s'
  !else
    System::Call 'kernel32::LoadLibraryA(m "${QUORVANE_DLL}") p .s'
  !endif
  Pop $QuorvaneModule
  IntCmp $QuorvaneModule 0 _quorvane_loaded_${_QUORVANE_USE}
  System::Call 'kernel32::GetProcAddress(p $QuorvaneModule, m "RegDeleteValue_64") p .s'
  Pop $QuorvaneDeleteValueProc
  System::Call 'kernel32::GetProcAddress(p $QuorvaneModule, m "RegDBDelKey_64") p .s'
  Pop $QuorvaneDeleteKeyProc
  IntCmp $QuorvaneDeleteValueProc 0 _quorvane_loaded_${_QUORVANE_USE}
  IntCmp $QuorvaneDeleteKeyProc 0 _quorvane_loaded_${_QUORVANE_USE}
  System::Call 'kernel32::GetProcAddress(p $QuorvaneModule, m "RegDBSetKeyValue_64") p .s'
  Pop $QuorvaneResult
  IntCmp $QuorvaneResult 0 _quorvane_loaded_${_QUORVANE_USE}
  !ifdef QUORVANE_UTF8
    System::Call 'kernel32::GetACP() i .s'
    Pop $QuorvaneCodePage
  !endif
  StrCpy $QuorvaneSetProc $QuorvaneResult
  _quorvane_loaded_${_QUORVANE_USE}:
!macroend

; ROOT as the DLL takes it, into _QUORVANE_ROOT: one of NSIS's root words as
; its value; a variable ($...) or a number as it stands. Any other word is
; a mistake that would reach the DLL as 0, and stops the compile.
!macro _QuorvaneRoot ROOT
  !ifdef _QUORVANE_ROOT_${ROOT}
    !define /redef _QUORVANE_ROOT ${_QUORVANE_ROOT_${ROOT}}
  !else
    !define /redef _QUORVANE_ROOT ${ROOT}
    ; What follows a variable's $, a leading 0 or a minus sign.
    !searchparse /noerrors "|${ROOT}" "|$" _QUORVANE_ROOT_VARIABLE
    !searchparse /noerrors "|${ROOT}" "|0" _QUORVANE_ROOT_ZERO
    !searchparse /noerrors "|${ROOT}" "|-" _QUORVANE_ROOT_NEGATIVE
    !ifdef _QUORVANE_ROOT_VARIABLE | _QUORVANE_ROOT_ZERO | _QUORVANE_ROOT_NEGATIVE
      !insertmacro _QuorvaneForget _QUORVANE_ROOT_VARIABLE
      !insertmacro _QuorvaneForget _QUORVANE_ROOT_ZERO
      !insertmacro _QuorvaneForget _QUORVANE_ROOT_NEGATIVE
    !else
      ; A word that is no number reads as 0.
      !define /math _QUORVANE_ROOT_NUMBER ${ROOT} + 0
      !if ${_QUORVANE_ROOT_NUMBER} == 0
        !error "Quorvane: the root ${ROOT} is none of HKCR, HKCU, HKLM, HKU, HKCC, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG, a number or a variable"
      !endif
      !undef _QUORVANE_ROOT_NUMBER
    !endif
  !endif
!macroend

!macro _QuorvaneForget NAME
  !ifdef ${NAME}
    !undef ${NAME}
  !endif
!macroend

; Goes to LACKING where the installer's ANSI code page cannot carry TEXT
; exactly: where a character would turn into the default "?", or into a
; look-alike (WC_NO_BEST_FIT_CHARS).
!macro _QuorvaneLacks TEXT LACKING
  Push "${TEXT}"
  Push 'kernel32::WideCharToMultiByte(i 0, i 0x400, w s, i -1, p 0, i 0, p 0, *i 0 s)'
  CallInstDLL "$PLUGINSDIR\System.dll" Call
  Pop $QuorvaneLength
  IntCmp $QuorvaneLength 0 0 ${LACKING} ${LACKING}
!macroend

; Writes the ANSI form of TEXT at AT, a place of _QUORVANE_ANSI_BYTES in the
; call's buffer, and pushes AT. TEXT reaches the conversion through the
; stack.
!macro _QuorvaneLongText AT TEXT
  Push "${TEXT}"
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0, w s, i -1, p ${AT}, i ${_QUORVANE_ANSI_BYTES}, p 0, p 0)'
  Push ${AT}
!macroend

; Calls the export at PROC with ARGUMENTS, where each of its TEXTS (1 to 3:
; KEY, then NAME, then VALUE) is "$QuorvaneArgument s", and puts its result
; into RESULT; or refuses, as the header says, and calls nothing. The texts
; go on the stack, last first, as themselves or, when long, as pointers to
; their ANSI forms in a buffer. RESULT is written last: it may be a variable
; that a text is read from.
!macro _QuorvaneCall PROC ARGUMENTS TEXTS KEY NAME VALUE RESULT
  !insertmacro _QuorvaneDeclare
  !define _QUORVANE_THIS ${_QUORVANE_USE}
  !insertmacro _QuorvaneLoad
  StrCpy $QuorvaneResult error
  StrCmp $QuorvaneSetProc "" _quorvane_done_${_QUORVANE_THIS}
  StrCpy $QuorvaneResult 1113
  !ifdef QUORVANE_UTF8
    StrCmp $QuorvaneCodePage 65001 0 _quorvane_done_${_QUORVANE_THIS}
  !endif
  StrCpy $QuorvaneArgument m
  !ifdef NSIS_UNICODE
    ; Longer than NSIS_MAX_STRLEN together, they are cut here: still long.
    StrLen $QuorvaneLength "${KEY}${NAME}${VALUE}"
    IntCmp $QuorvaneLength ${_QUORVANE_SHORT_TEXTS} 0 0 _quorvane_long_${_QUORVANE_THIS}
    ; Short texts are checked together, in one call.
    !ifndef QUORVANE_UTF8
      !insertmacro _QuorvaneLacks "${KEY}${NAME}${VALUE}" _quorvane_done_${_QUORVANE_THIS}
    !endif
  !endif
  !if ${TEXTS} > 2
    Push "${VALUE}"
  !endif
  !if ${TEXTS} > 1
    Push "${NAME}"
  !endif
  Push "${KEY}"
  !ifdef NSIS_UNICODE
    Goto _quorvane_call_${_QUORVANE_THIS}
    _quorvane_long_${_QUORVANE_THIS}:
    !ifndef QUORVANE_UTF8
      !insertmacro _QuorvaneLacks "${KEY}" _quorvane_done_${_QUORVANE_THIS}
      !if ${TEXTS} > 1
        !insertmacro _QuorvaneLacks "${NAME}" _quorvane_done_${_QUORVANE_THIS}
      !endif
      !if ${TEXTS} > 2
        !insertmacro _QuorvaneLacks "${VALUE}" _quorvane_done_${_QUORVANE_THIS}
      !endif
    !endif
    StrCpy $QuorvaneResult 8
    System::Alloc ${_QUORVANE_BUFFER_BYTES}
    Pop $QuorvaneBuffer
    IntCmp $QuorvaneBuffer 0 _quorvane_done_${_QUORVANE_THIS}
    StrCpy $QuorvaneArgument p
    ; Declared with the first call that has more than one text: a variable
    ; that no call uses would be a warning.
    !if ${TEXTS} > 1
      !ifndef _QUORVANE_TEXT_AT_DECLARED
        !define _QUORVANE_TEXT_AT_DECLARED
        Var /GLOBAL QuorvaneTextAt
      !endif
    !endif
    !if ${TEXTS} > 2
      IntOp $QuorvaneTextAt $QuorvaneBuffer + ${_QUORVANE_ANSI_BYTES}
      IntOp $QuorvaneTextAt $QuorvaneTextAt + ${_QUORVANE_ANSI_BYTES}
      !insertmacro _QuorvaneLongText $QuorvaneTextAt "${VALUE}"
    !endif
    !if ${TEXTS} > 1
      IntOp $QuorvaneTextAt $QuorvaneBuffer + ${_QUORVANE_ANSI_BYTES}
      !insertmacro _QuorvaneLongText $QuorvaneTextAt "${NAME}"
    !endif
    !insertmacro _QuorvaneLongText $QuorvaneBuffer "${KEY}"
    _quorvane_call_${_QUORVANE_THIS}:
  !endif
  ; The plugin's Call, reached directly: through a plugin command, a call
  ; costs several times as much.
  Push '::${PROC}(${ARGUMENTS}) i .s ?c'
  CallInstDLL "$PLUGINSDIR\System.dll" Call
  Pop $QuorvaneResult
  !ifdef NSIS_UNICODE
    StrCmp $QuorvaneArgument p 0 _quorvane_done_${_QUORVANE_THIS}
    System::Free $QuorvaneBuffer
  !endif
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
  !insertmacro _QuorvaneRoot ${ROOT}
  !insertmacro _QuorvaneCall $QuorvaneSetProc \
    'p ${_QUORVANE_ROOT}, $QuorvaneArgument s, $QuorvaneArgument s, i ${TYPE}, $QuorvaneArgument s' \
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
  !insertmacro _QuorvaneRoot ${ROOT}
  !insertmacro _QuorvaneCall $QuorvaneDeleteValueProc \
    'p ${_QUORVANE_ROOT}, $QuorvaneArgument s, $QuorvaneArgument s' 2 "${KEY}" "${NAME}" "" ${RESULT}
!macroend

; Deletes one key that has no subkeys; to delete a tree, use NSIS's own
; SetRegView 64 and DeleteRegKey.
; RESULT: 0 deleted; 5 it still has subkeys; otherwise the system's code
; from the delete, or one of Quorvane's own: -1, not deleted (the key could
; not be opened with full access in the 64-bit view), and 87 for an empty
; KEY. The release's README explains them, under "Quorvane's own result
; codes".
!macro QuorvaneDeleteKey ROOT KEY RESULT
  !insertmacro _QuorvaneRoot ${ROOT}
  !insertmacro _QuorvaneCall $QuorvaneDeleteKeyProc 'p ${_QUORVANE_ROOT}, $QuorvaneArgument s' 1 "${KEY}" "" "" \
    ${RESULT}
!macroend

; Lets the DLL that the macros loaded go, so that it can be deleted; the
; next macro loads it again. Nothing is done where none is loaded.
!macro QuorvaneUnload
  !insertmacro _QuorvaneDeclare
  IntCmp $QuorvaneModule 0 _quorvane_unloaded_${_QUORVANE_USE}
  System::Call 'kernel32::FreeLibrary(p $QuorvaneModule)'
  StrCpy $QuorvaneModule ""
  StrCpy $QuorvaneSetProc ""
  _quorvane_unloaded_${_QUORVANE_USE}:
!macroend

!endif
