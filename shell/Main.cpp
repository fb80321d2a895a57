/*
 * Returns the presentation's result as the exit code.
 */
#include "shell/Program.h"

int main() { return RunPresentation(); }
