#include "shell/ProgramFolder.h"

// Started from a shell or a desktop entry, the program runs where it was started.
void EnterProgramFolder() {}
