@echo off
rem Quorvane's test kit: runs every test program in this folder against the
rem Quorvane.dll beside it, on this Windows, with nothing else installed.
rem Run it from an elevated command prompt ("Run as administrator"): the
rem tests write below HKEY_LOCAL_MACHINE\Software, and the kit ends with
rem the registry as it found it, whether they passed or failed.
rem   run-tests.cmd
rem Each program's output (NAME.log) and JUnit XML (TEST-NAME.xml) go to
rem the folder "results" beside this file. The last line counts every test
rem case: "N passed, N failed, N skipped". Exit code: 0 when none failed, 1
rem when one did, 2 when the prompt is not elevated and nothing was run.
setlocal EnableExtensions
set "kit=%~dp0"
set "kit=%kit:~0,-1%"
set "results=%kit%\results"

echo == The system
"%kit%\quorvane_kit.exe" report
if errorlevel 3 goto not_elevated
echo.

if exist "%results%" rmdir /s /q "%results%"
mkdir "%results%"
rem The keys the tests are given that are not there now are made, marked as
rem the kit's, before anything is written; the marked ones go at the end,
rem with what an interrupted run left in them.
"%kit%\quorvane_kit.exe" keys-absent
set "absent=%errorlevel%"
set "programs="
call :dll
for %%p in (@QUORVANE_KIT_TEST_PROGRAMS@) do call :program %%p
for %%s in (@QUORVANE_KIT_TEST_SCRIPTS@) do call :script %%s
call :benchmark

echo.
echo == All programs
"%kit%\quorvane_kit.exe" remove-keys %absent%
"%kit%\quorvane_kit.exe" summary "%results%" %programs%
exit /b %errorlevel%

:not_elevated
echo.
echo This prompt is not elevated, and the tests write below HKEY_LOCAL_MACHINE.
echo Open a command prompt with "Run as administrator" and run run-tests.cmd again.
exit /b 2

rem A GoogleTest program, run by the kit's helper: its output to NAME.log,
rem its results to TEST-NAME.xml.
:program
set "programs=%programs% %~1"
echo == %~1
"%kit%\quorvane_kit.exe" program "%results%" %~1
call :finish %~1 %errorlevel%
exit /b 0

rem A check written for cmd.exe: one test case, passed when it exits 0. The
rem kit's helper runs it and writes its results, its output in a failure.
:script
set "programs=%programs% %~1"
echo == %~1
"%kit%\quorvane_kit.exe" check "%results%" %~1
call :finish %~1 %errorlevel%
exit /b 0

rem The DLL under test, as the report gave it, with its properties in
rem TEST-quorvane_dll.xml: failed when its bytes no longer match its PE
rem checksum.
:dll
set "programs=%programs% quorvane_dll"
echo == quorvane_dll
"%kit%\quorvane_kit.exe" dll "%results%" >"%results%\quorvane_dll.log" 2>&1
call :finish quorvane_dll %errorlevel%
exit /b 0

rem What each export costs here against the same calls made by hand, with
rem their flush: printed, and kept as the properties of TEST-benchmark.xml.
rem A benchmark never fails the run.
:benchmark
echo == benchmark
"%kit%\quorvane_bench.exe" --kit "%results%" >"%results%\benchmark.log" 2>&1
if errorlevel 1 echo    the benchmark could not run here:
type "%results%\benchmark.log"
if exist "%results%\TEST-benchmark.xml" set "programs=%programs% benchmark"
exit /b 0

rem Keeps a program's exit code, and shows its output when it failed.
:finish
set "code=%~2"
>"%results%\%~1.exit" echo %code%
echo    exit code %code%
if not "%code%"=="0" type "%results%\%~1.log"
exit /b 0
