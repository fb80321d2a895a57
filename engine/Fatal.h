// The program's ways of stopping on an error it cannot continue from.
#pragma once

#include <cstdint>

// Tears the display down, shows a message box (and writes caption and text to standard
// error), then ends the program with exit code 1, so a script can tell a failed start from a
// finished show. A detail (the file and what is wrong with it) goes to standard error only,
// on the line after the box text.
[[noreturn]] void ReportFatal(const char* caption, const char* text, const char* detail = nullptr);

// Run-time I/O error of a data file: message box "Error" / "Runtime error N at 0x...",
// then exit code N. The detail as for ReportFatal.
[[noreturn]] void RunTimeError(int32_t number, const void* address, const char* detail = nullptr);

// Ends the program with the given exit code, releasing what start-up bound.
[[noreturn]] void EndProgram(int32_t code);

// Shows a message box with an OK button and waits, or only writes to standard error when the
// environment asks for quiet boxes (headless tests) or no display can show one.
void ShowMessageBox(const char* caption, const char* text);
