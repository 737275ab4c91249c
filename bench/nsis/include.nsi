; The benchmark's changes through the release's include.
;   makensis -DOUTFILE=FILE -DQUORVANE_DLL_SOURCE=Quorvane.dll include.nsi
; with the include's folder on the include path.

!include "changes.nsh"

!include "Quorvane.nsh"

; Sets the error flag unless the macro before gave 0.
!macro Checked
  StrCmp $0 0 +2
  SetErrors
!macroend

!macro ChangeKey
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} $Key T0 ${QUORVANE_TYPE_TEXT} $Text $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} $Key T1 ${QUORVANE_TYPE_TEXT} $Text $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} $Key T2 ${QUORVANE_TYPE_TEXT} $Text $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyValue ${QUORVANE_HKLM} $Key T3 ${QUORVANE_TYPE_TEXT} $Text $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} $Key N0 $Number $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} $Key N1 $Number $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} $Key N2 $Number $0
  !insertmacro Checked
  !insertmacro QuorvaneSetKeyNumber ${QUORVANE_HKLM} $Key N3 $Number $0
  !insertmacro Checked
  !insertmacro QuorvaneDeleteValue ${QUORVANE_HKLM} $Key Old $0
  !insertmacro Checked
  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "$Key\Gone" $0
  !insertmacro Checked
!macroend

Section
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Quorvane.dll" "${QUORVANE_DLL_SOURCE}"
  !insertmacro TimedChanges
SectionEnd
