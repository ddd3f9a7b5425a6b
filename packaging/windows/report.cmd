@echo off
rem Opens the report of the sessions recorded so far, made by tirrow.exe beside this file.
start "" "%~dp0tirrow.exe" --report --open
