// Where the data files are. Every path to a data file is made here.
#pragma once

#include <string>

// The path of the data file with this name: in $OSTREL_DATA when set, else data/ in the working
// directory.
std::string DataPath(const char* name);
