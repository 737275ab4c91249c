; What both benchmark installers share: they make the benchmark's changes,
; key after key, and time them. The benchmark starts one with /S, and says
; in its environment what to change:
;   QUORVANE_BENCH_KEYS    how many keys
;   QUORVANE_BENCH_KEY     each key's path below HKLM, without its number
;   QUORVANE_BENCH_TEXT    the text of each text value
;   QUORVANE_BENCH_NUMBER  the number of each number value
;   QUORVANE_BENCH_TIMES   the file that gets the performance-counter ticks
;                          the changes took
; The installer exits with 2 when a change failed. An installer includes
; this file first, and defines ChangeKey: the changes of the key in $Key,
; made with $Text and $Number, each setting the error flag when it fails.
Unicode true
Name "Quorvane benchmark installer"
OutFile "${OUTFILE}"
; Started by the benchmark, with the benchmark's rights.
RequestExecutionLevel user
SilentInstall silent

Var Keys
Var Key
Var Text
Var Number
Var Index
Var Started

!macro TimedChanges
  ReadEnvStr $Keys QUORVANE_BENCH_KEYS
  ReadEnvStr $Text QUORVANE_BENCH_TEXT
  ReadEnvStr $Number QUORVANE_BENCH_NUMBER
  ClearErrors
  System::Call 'kernel32::QueryPerformanceCounter(*l .s)'
  Pop $Started
  StrCpy $Index 0
  _changes_next:
    IntCmp $Index $Keys _changes_done 0 _changes_done
    ReadEnvStr $Key QUORVANE_BENCH_KEY
    StrCpy $Key "$Key$Index"
    !insertmacro ChangeKey
    IntOp $Index $Index + 1
    Goto _changes_next
  _changes_done:
  IfErrors _changes_failed
  System::Call 'kernel32::QueryPerformanceCounter(*l .s)'
  Pop $0
  System::Int64Op $0 - $Started
  Pop $0
  ReadEnvStr $1 QUORVANE_BENCH_TIMES
  FileOpen $2 $1 w
  FileWrite $2 $0
  FileClose $2
  Return
  _changes_failed:
  SetErrorLevel 2
!macroend
