; The benchmark's changes through NSIS's own registry instructions in the
; 64-bit view.
;   makensis -DOUTFILE=FILE own_instructions.nsi
; The benchmark's tests build it with a fault that its check of the state
; must catch: -DPLANTED_IN_THE_32_BIT_VIEW, -DPLANTED_WITHOUT_THE_KEY_DELETE,
; -DPLANTED_IN_BOTH_VIEWS (a value written in the 32-bit view as well).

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
  !ifndef PLANTED_WITHOUT_THE_KEY_DELETE
    DeleteRegKey HKLM "$Key\Gone"
  !endif
  !ifdef PLANTED_IN_BOTH_VIEWS
    SetRegView 32
    WriteRegStr HKLM $Key T0 $Text
    SetRegView 64
  !endif
!macroend

Section
  !ifndef PLANTED_IN_THE_32_BIT_VIEW
    SetRegView 64
  !endif
  !insertmacro TimedChanges
SectionEnd
