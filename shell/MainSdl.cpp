/*
 * Calls EnterProgramFolder before the presentation starts, then returns its result.
 */
#include "shell/Program.h"
#include "shell/ProgramFolder.h"

int main() {
    EnterProgramFolder();
    return RunPresentation();
}
