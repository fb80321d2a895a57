// Where the program looks for data/: its working folder.
#pragma once

// Makes the working folder the one a double-click would give: on Windows the program's own
// folder; elsewhere the folder the program was started in stays.
void EnterProgramFolder();
