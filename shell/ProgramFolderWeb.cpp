#include "shell/ProgramFolder.h"

// The data package mounts data/ at the root of the page's file system, the working folder.
void EnterProgramFolder() {}
