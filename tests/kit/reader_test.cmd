@echo off
rem Windows' own reg.exe, a reader that shares no code with Quorvane, must
rem see what a 32-bit host wrote through Quorvane.dll in the 64-bit view;
rem where the system has a 32-bit view apart from it, not there; and the key
rem gone after RegDBDelKey_64. The programs are the ones beside this file.
rem The key is this test's own, below the tests' own key.
rem   reader_test.cmd        (exit code 0: passed)
rem Each step tests errorlevel itself: Wine's cmd does not always honour ||.
setlocal EnableExtensions
set "here=%~dp0"
set "key=HKLM\Software\QuorvaneTests\ReaderTest"
set "reg=%SystemRoot%\System32\reg.exe"
set "out=%TEMP%\quorvane_reader_test.txt"

"%here%quorvane_kit.exe" views
set "views=%errorlevel%"
echo registry views: %views%

rem What an earlier, failed run may have left of this key, in either view.
"%reg%" delete "%key%" /f /reg:64 >nul 2>&1
"%reg%" delete "%key%" /f /reg:32 >nul 2>&1

"%here%quorvane_write.exe" set "Software\QuorvaneTests\ReaderTest" Text 1 "seen by reg"
if errorlevel 1 (echo setting Text failed & goto failed)
"%here%quorvane_write.exe" set "Software\QuorvaneTests\ReaderTest" Number 4 1f
if errorlevel 1 (echo setting Number failed & goto failed)

"%reg%" query "%key%" /v Text /reg:64 >"%out%" 2>&1
type "%out%"
find "REG_SZ" "%out%" | find "seen by reg" >nul
if errorlevel 1 (echo reg /reg:64 does not show Text as REG_SZ "seen by reg" & goto failed)
"%reg%" query "%key%" /v Number /reg:64 >"%out%" 2>&1
type "%out%"
find "REG_DWORD" "%out%" | find "0x1f" >nul
if errorlevel 1 (echo reg /reg:64 does not show Number as REG_DWORD 0x1f & goto failed)

"%reg%" query "%key%" /reg:32 >"%out%" 2>&1
set "found_32=%errorlevel%"
type "%out%"
if "%views%"=="2" if "%found_32%"=="0" (echo reg /reg:32 finds the key: the value went to the 32-bit view & goto failed)
if "%views%"=="1" if not "%found_32%"=="0" (echo reg /reg:32 does not find the key in the one view & goto failed)

"%here%quorvane_write.exe" delete-key "Software\QuorvaneTests\ReaderTest"
if errorlevel 1 (echo deleting the key failed & goto failed)
"%reg%" query "%key%" /reg:64 >"%out%" 2>&1
if not errorlevel 1 (type "%out%" & echo the key is still there after RegDBDelKey_64 & goto failed)
del "%out%"
echo reg.exe saw what %views% view(s) should show
exit /b 0

:failed
echo FAILED: reader_test
"%reg%" delete "%key%" /f /reg:64 >nul 2>&1
"%reg%" delete "%key%" /f /reg:32 >nul 2>&1
if exist "%out%" del "%out%"
exit /b 1
