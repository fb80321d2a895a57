// The configuration dialog shown before anything else.
#pragma once

#include <cstdint>

// Shows the dialog modally and writes the settings. Cancel or closing ends the program
// (exit code 0). Returns 0, or -1 when the dialog cannot be created.
int32_t ShowConfigDialog();
