// The state the program has before its first frame, pictures loaded: for tests that play the
// whole presentation through the real frame loop. The current folder must hold data/.
#pragma once

// Resets the random numbers, loads the resources for an 800 x 600 display, builds the timeline
// and prepares the first frame; the frame loop is left running.
void StartLoadedRun();
