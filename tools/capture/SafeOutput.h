// Output files that replace what was there only once complete.
#pragma once

#include <string>
#include <vector>

// A name beside `target`, in its folder, for writing it before it is complete. It says it is
// temporary and whose run it is: .NAME.partial-HOST-PID (the host cut to 32 bytes).
std::string TemporaryBeside(const std::string& target);
// Removes the temporary files of `target`'s folder left by runs on this host that are gone
// (killed outright); never one whose process still runs.
void RemoveStaleTemporaries(const std::string& target);
// Whether both paths name one existing file (device and inode), however spelled.
bool SameFile(const std::string& a, const std::string& b);
// The program's inputs: every file of data/, the program itself and the player beside it.
std::vector<std::string> ProgramInputs();
// Why `target` cannot be written (an input, anything but a regular file, in a folder that does
// not exist unless the caller makes it); empty if it can.
std::string OutputProblem(const std::string& target, const std::vector<std::string>& inputs,
                          bool folderMade);
// Whether a file can be made beside `target`: creates and removes its temporary name; false
// with `error` naming the cause (a read-only or missing folder).
bool CanWriteBeside(const std::string& target, std::string& error);
// Renames the complete temporary file onto the target; false with `error` set (the temporary
// file is then removed).
bool Publish(const std::string& temporary, const std::string& target, std::string& error);
