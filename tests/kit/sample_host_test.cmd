@echo off
rem The sample host, beside this file, must succeed and show its values in
rem the 64-bit view: under WoW64 in that view only, on 32-bit Windows in its
rem one view, claiming no 32-bit view apart from it. It writes below the
rem tests' own key, never to the sample's own "Software\Quorvane Sample",
rem which may be a user's.
rem   sample_host_test.cmd   (exit code 0: passed)
rem Each step tests errorlevel itself: Wine's cmd does not always honour ||.
setlocal EnableExtensions
set "here=%~dp0"
set "key=Software\QuorvaneTests\SampleHostTest"
set "reg=%SystemRoot%\System32\reg.exe"
set "out=%TEMP%\quorvane_sample_host_test.txt"

"%here%quorvane_kit.exe" views
set "views=%errorlevel%"
rem What an earlier, failed run may have left of this test's key, in either view.
"%reg%" delete "HKLM\%key%" /f /reg:64 >nul 2>&1
"%reg%" delete "HKLM\%key%" /f /reg:32 >nul 2>&1

"%here%sample_host.exe" "%key%" >"%out%" 2>&1
set "status=%errorlevel%"
type "%out%"
if not "%status%"=="0" (echo the sample host failed with %status% & goto failed)
set "missing="
call :has "Text   in the 64-bit view: REG_SZ"
call :has "hello, 64-bit world"
call :has "Number in the 64-bit view: REG_DWORD 0x1f"
if "%views%"=="2" call :has "Text   in the 32-bit view: not there (2)"
if "%views%"=="2" call :lacks "one registry view"
if "%views%"=="1" call :has "32-bit Windows has one registry view: the values are in it"
if "%views%"=="1" call :lacks "in the 32-bit view"
if defined missing goto failed
del "%out%"
echo the sample host told the truth about %views% view(s)
exit /b 0

:has
find %1 "%out%" >nul
if errorlevel 1 (echo expected the sample host to print %1 & set "missing=1")
exit /b 0

:lacks
find %1 "%out%" >nul
if not errorlevel 1 (echo the sample host printed %1, which it must not here & set "missing=1")
exit /b 0

:failed
echo FAILED: sample_host_test
if exist "%out%" del "%out%"
exit /b 1
