; A silent Unicode installer that writes the longest texts an NSIS string
; holds through Quorvane.dll, as a value, as a value's name and as a key
; path, reads each back through NSIS's own (wide) registry calls, and writes
; one line for each to long_text.txt beside itself.
;   makensis -DQUORVANE_DLL_SOURCE=Quorvane.dll -DOUTFILE=long_text.exe long_text.nsi
; With -DWITHOUT_UTF8_MANIFEST the installer asks for UTF-8 but has no
; manifest that gives it, as on a Windows before 10 version 1903: every
; macro must then refuse and write nothing. With -DANSI_CODE_PAGE it is an
; installer in its ANSI code page (a Western one for the test), which writes
; accented texts only.
Unicode true
Name "Quorvane long text"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

!ifdef ANSI_CODE_PAGE
  ; The installer's own ANSI code page, not UTF-8.
  !include "Quorvane.nsh"
!else ifdef WITHOUT_UTF8_MANIFEST
  ; The include adds the manifest's code page only when QUORVANE_UTF8 is
  ; defined before it.
  !include "Quorvane.nsh"
  !define QUORVANE_UTF8
!else
  !define QUORVANE_UTF8
  !include "Quorvane.nsh"
!endif

!define KEY "Software\Quorvane Long Text"
; Short, so that a path of 1,008 more units still fits an NSIS string.
!define PATHS "Software\QL"

; $1 repeated to fill $1 to COUNT UTF-16 units.
!macro Repeat COUNT
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 "$1$1$1$1$1$1$1$1"
  StrCpy $1 $1 ${COUNT}
!macroend

; Writes $1 as a value, as a value's name and, its first 1,008 units in
; four parts, as a key path below PATHS, then reads each back; writes LABEL
; with the result and what came back. The system may refuse a long key
; path (Wine refuses one of more than 260 units): then nothing may be
; written.
!macro Row LABEL
  !insertmacro ValueRow "${LABEL}"
  StrCpy $4 $1 252 0
  StrCpy $5 $1 252 252
  StrCpy $6 $1 252 504
  StrCpy $7 $1 252 756
  StrCpy $1 "$4\$5\$6\$7"
  !insertmacro KeyRow "${LABEL}"
!macroend

; The same without the key path, for a text too short for one of four
; parts.
!macro ValueRow LABEL
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${KEY}" "${LABEL}" ${QUORVANE_TYPE_TEXT} $1 $0
  SetRegView 64
  ReadRegStr $2 HKLM "${KEY}" "${LABEL}"
  SetRegView lastused
  !insertmacro Compared "${LABEL} value"

  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${KEY}\Names" $1 ${QUORVANE_TYPE_TEXT} "named" $0
  !insertmacro FirstValueName "${KEY}\Names"
  !insertmacro Compared "${LABEL} name"
  !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} "${KEY}\Names" $1 $0
  FileWrite $9 "${LABEL} name deleted $0$\r$\n"
!macroend

; Writes the key PATHS\$1, and reads its name back part by part: "LABEL key
; whole" when it was written and reads back the same, "LABEL key refused,
; nothing written" when the call gave other than 0 and left no key.
!macro KeyRow LABEL
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${PATHS}\$1" "V" ${QUORVANE_TYPE_TEXT} "v" $0
  SetRegView 64
  StrCpy $2 ""
  StrCpy $3 "${PATHS}"
  ; Each part as the registry holds it, joined again.
  _next_part_${LABEL}:
    EnumRegKey $5 HKLM $3 0
    StrCmp $5 "" _parts_done_${LABEL}
    StrCpy $3 "$3\$5"
    StrCmp $2 "" 0 +3
    StrCpy $2 $5
    Goto _next_part_${LABEL}
    StrCpy $2 "$2\$5"
    Goto _next_part_${LABEL}
  _parts_done_${LABEL}:
  DeleteRegKey HKLM "${PATHS}"
  SetRegView lastused
  IntCmp $0 0 _written_${LABEL}
  StrCpy $3 "nothing written"
  StrCmp $2 "" +2
  StrCpy $3 "something written"
  FileWrite $9 "${LABEL} key refused, $3$\r$\n"
  Goto _checked_${LABEL}
  _written_${LABEL}:
  StrCmpS $1 $2 0 +3
  FileWrite $9 "${LABEL} key whole$\r$\n"
  Goto _checked_${LABEL}
  FileWrite $9 "${LABEL} key $0, read back different$\r$\n"
  _checked_${LABEL}:
!macroend

; The first value name of KEY, through the wide API, into $2: NSIS's own
; EnumRegValue holds one unit less than its strings.
!macro FirstValueName KEY
  StrCpy $2 ""
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${KEY}", i 0, i 0x20119, *p .r5) i .r6'
  IntCmp $6 0 0 +3 +3
  System::Call 'advapi32::RegEnumValueW(p r5, i 0, w .r2, *i ${NSIS_MAX_STRLEN}, p 0, p 0, p 0, p 0)'
  System::Call 'advapi32::RegCloseKey(p r5)'
!macroend

; Writes WHAT with the result $0, and whether $2 came back as $1.
!macro Compared WHAT
  StrCpy $3 "the same"
  StrCmpS $1 $2 +2
  StrCpy $3 "different"
  FileWrite $9 "${WHAT} $0, read back $3$\r$\n"
!macroend

Section
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  FileOpen $9 "$EXEDIR\long_text.txt" w
  Push "marker below the calls"

!ifdef ANSI_CODE_PAGE
  ; Accented texts that a Western code page holds, one short, one long
  ; enough for the buffer.
  StrCpy $1 "${U+00E9}"
  !insertmacro Repeat 100
  !insertmacro ValueRow "Accents100"
  StrCpy $1 "${U+00E9}"
  !insertmacro Repeat 600
  !insertmacro ValueRow "Accents600"
  ; Texts it lacks, which it would turn into "?" and into a look-alike.
  StrCpy $1 "${U+65E5}"
  !insertmacro Repeat 100
  !insertmacro ValueRow "Cjk100"
  StrCpy $1 "${U+0101}"
  !insertmacro Repeat 600
  !insertmacro ValueRow "Macron600"
!else
  ; 1,023 bytes of UTF-8, then 1,024: one more than the installer's strings.
  StrCpy $1 "a"
  !insertmacro Repeat 1023
  !insertmacro Row "Ascii1023"
  StrCpy $1 "a"
  !insertmacro Repeat 1022
  StrCpy $1 "${U+00E9}$1"
  !insertmacro Row "Utf8Bytes1024"
  StrCpy $1 "${U+0416}"
  !insertmacro Repeat 1000
  !insertmacro Row "Cyrillic1000"
  StrCpy $1 "${U+4E2D}"
  !insertmacro Repeat 1000
  !insertmacro Row "Cjk1000"
  ; The longest text an NSIS string holds: 3,069 bytes of UTF-8.
  StrCpy $1 "${U+4E2D}"
  !insertmacro Repeat 1023
  !insertmacro Row "Cjk1023"
  ; Two units each: 511 fill an NSIS string.
  StrCpy $1 "${U+1F600}"
  !insertmacro Repeat 1022
  !insertmacro Row "OutsideTheBmp511"
  ; More UTF-16 units than the include passes short (a quarter of an NSIS
  ; string), whose 1,050 bytes of UTF-8 the System plugin's own conversion
  ; would cut.
  StrCpy $1 "${U+4E2D}"
  !insertmacro Repeat 350
  !insertmacro ValueRow "Cjk350"
  ; A key path the system takes: one part of 240 CJK characters.
  StrCpy $1 "${U+6570}"
  !insertmacro Repeat 240
  !insertmacro KeyRow "Cjk240Key"
!endif

  Pop $3
  StrCpy $2 "as found"
  StrCmpS $3 "marker below the calls" +2
  StrCpy $2 "changed"
  FileWrite $9 "stack $2$\r$\n"
  FileClose $9
SectionEnd
