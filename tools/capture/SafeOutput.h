// Output files that replace what was there only once complete.
#pragma once

#include <string>
#include <vector>

// A name beside `target`, in its folder, for writing it before it is complete.
std::string TemporaryBeside(const std::string& target);
// Whether both paths name one existing file (device and inode), however spelled.
bool SameFile(const std::string& a, const std::string& b);
// The program's inputs: every file of data/ and the program itself.
std::vector<std::string> ProgramInputs();
// Why `target` cannot be written (an input, a folder, in a folder that does not exist unless
// the caller makes it); empty if it can.
std::string OutputProblem(const std::string& target, const std::vector<std::string>& inputs,
                          bool folderMade);
// Renames the complete temporary file onto the target; false with `error` set (the temporary
// file is then removed).
bool Publish(const std::string& temporary, const std::string& target, std::string& error);
