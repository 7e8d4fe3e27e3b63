@echo off
rem The example profile app.ini at work: copies it to demo.ini, reads a value
rem into a variable, writes a new one and reads it back. quill.exe, app.ini
rem and this file lie in one directory; it may be run from any other.
setlocal
pushd "%~dp0"
copy /y app.ini demo.ini >nul
for /f "delims=" %%v in ('quill.exe read demo.ini Main Title') do set TITLE=%%v
echo The title is %TITLE%
quill.exe write demo.ini Main Title "Order Desk North"
if "%errorlevel%"=="1" (echo written) else (echo not written)
for /f "delims=" %%v in ('quill.exe read demo.ini Main Title') do set TITLE=%%v
echo The title is now %TITLE%
popd
