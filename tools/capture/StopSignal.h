// SIGINT, SIGTERM and SIGHUP ask the capture to stop at the next frame rather than end it on the
// spot, so the temporary output can be removed.
#pragma once

// Installs the handlers; call before anything is written.
void CatchStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
