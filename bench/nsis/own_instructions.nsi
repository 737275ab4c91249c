; The benchmark's changes through NSIS's own registry instructions in the
; 64-bit view.
;   makensis -DOUTFILE=FILE own_instructions.nsi

!include "changes.nsh"

!macro ChangeKey
  WriteRegStr HKLM $Key T0 $Text
  WriteRegStr HKLM $Key T1 $Text
  WriteRegStr HKLM $Key T2 $Text
  WriteRegStr HKLM $Key T3 $Text
  WriteRegDWORD HKLM $Key N0 $Number
  WriteRegDWORD HKLM $Key N1 $Number
  WriteRegDWORD HKLM $Key N2 $Number
  WriteRegDWORD HKLM $Key N3 $Number
  DeleteRegValue HKLM $Key Old
  DeleteRegKey HKLM "$Key\Gone"
!macroend

Section
  SetRegView 64
  !insertmacro TimedChanges
SectionEnd
