; A silent installer that records an application's place in the 64-bit view
; through Quorvane.dll, and writes each result code to quorvane_texts.txt
; beside itself. It also writes texts that would break a call built from
; them, and text that no legacy code page holds, and reads each back through
; NSIS's own (wide) registry calls.
;   makensis "-X!addincludedir path\to\release\nsis" -DQUORVANE_DLL_SOURCE=path\to\Quorvane.dll
;            -DOUTFILE=texts.exe texts.nsi
Unicode true
Name "Quorvane texts"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent
InstallDir "$PROGRAMFILES64\Quorvane Texts"

; UTF-8 as the installer's ANSI code page, so that any text reaches the DLL.
!define QUORVANE_UTF8
!include "Quorvane.nsh"

!define APP_KEY "Software\Quorvane NSIS Texts"

; Writes $1 as the value LABEL of APP_KEY\Texts, reads it back, and records
; the result code and whether the text came back exactly.
!macro WriteAndReadBack LABEL
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}\Texts" "${LABEL}" \
               ${QUORVANE_TYPE_TEXT} $1 $0
  SetRegView 64
  ReadRegStr $2 HKLM "${APP_KEY}\Texts" "${LABEL}"
  StrCpy $3 "different"
  StrCmpS $1 $2 0 +2
  StrCpy $3 "the same"
  FileWrite $9 "text ${LABEL} $0, read back $3$\r$\n"
!macroend

Section
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  FileOpen $9 "$EXEDIR\quorvane_texts.txt" w
  ; The macros must leave the installer's stack as they found it.
  Push "marker below the calls"

  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}" "InstallDir" ${QUORVANE_TYPE_TEXT} "$INSTDIR" $0
  FileWrite $9 "set InstallDir $0$\r$\n"
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}" "Build" ${QUORVANE_TYPE_NUMBER} "466" $0
  FileWrite $9 "set Build $0$\r$\n"
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} "${APP_KEY}" "Hundred" 100 $0
  FileWrite $9 "set Hundred $0$\r$\n"
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} "${APP_KEY}" "MinusOne" -1 $0
  FileWrite $9 "set MinusOne $0$\r$\n"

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

  ; Texts that end a quoted string early, or that NSIS would expand again.
  StrCpy $1 '"$INSTDIR\uninst.exe" /S'
  !insertmacro WriteAndReadBack "UninstallString"
  StrCpy $1 '"$INSTDIR\app.exe" "%1"'
  !insertmacro WriteAndReadBack "OpenCommand"
  StrCpy $1 'a"b'
  !insertmacro WriteAndReadBack "Quote"
  StrCpy $1 "O'Brien"
  !insertmacro WriteAndReadBack "Apostrophe"
  StrCpy $1 'run `this` and "that" and $\'those$\''
  !insertmacro WriteAndReadBack "AllQuotes"
  StrCpy $1 'costs $$5, 100%, and $$INSTDIR stays as it is'
  !insertmacro WriteAndReadBack "Dollars"
  StrCpy $1 "first line$\r$\nsecond line$\n"
  !insertmacro WriteAndReadBack "LineBreaks"
  StrCpy $1 ""
  !insertmacro WriteAndReadBack "Empty"
  ; As long as an NSIS string can be: 1,023 characters.
  StrCpy $1 "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
  StrCpy $1 "$1$1$1$1$1$1$1$1$1$1$1$1$1$1$1$1"
  StrCpy $1 $1 1023
  !insertmacro WriteAndReadBack "Longest"
  StrLen $2 $1
  FileWrite $9 "longest is $2 characters$\r$\n"

  ; Cyrillic, CJK and a character outside the Basic Multilingual Plane, in
  ; a key name, a value name and a text.
  StrCpy $1 "C:\Program Files\${U+041F}${U+0440}${U+0438}${U+043B}${U+043E}${U+0436}${U+0435}${U+043D}${U+0438}${U+0435} ${U+4E2D}${U+6587} ${U+1F600}"
  !insertmacro WriteAndReadBack "Unicode"
  StrCpy $4 "${U+0414}${U+0430}${U+043D}${U+043D}${U+044B}${U+0435} ${U+6570}${U+636E} ${U+1F600}"
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} "${APP_KEY}\Unicode\$4" "$4" ${QUORVANE_TYPE_TEXT} $1 $0
  SetRegView 64
  EnumRegKey $5 HKLM "${APP_KEY}\Unicode" 0
  ReadRegStr $2 HKLM "${APP_KEY}\Unicode\$4" "$4"
  StrCpy $3 "different"
  StrCmpS $5 $4 0 +2
  StrCpy $3 "the same"
  FileWrite $9 "unicode key $0, its name read back $3$\r$\n"
  StrCpy $3 "different"
  StrCmpS $2 $1 0 +2
  StrCpy $3 "the same"
  FileWrite $9 "unicode value read back $3$\r$\n"

  Pop $3
  StrCpy $2 "changed"
  StrCmpS $3 "marker below the calls" 0 +2
  StrCpy $2 "as found"
  FileWrite $9 "stack $2$\r$\n"
  FileClose $9
SectionEnd
