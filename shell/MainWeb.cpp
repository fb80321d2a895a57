// The page's program: the presentation with the browser's frame loop, or the capture mode when
// the address asks for it.
#include "engine/Fatal.h"
#include "platform/SoundWeb.h"
#include "shell/CaptureWeb.h"
#include "shell/Program.h"
#include "shell/ProgramFolder.h"
#include "shell/ProgramWeb.h"

#include <string>

int main() {
    EnterProgramFolder();
    std::string error;
    const bool capture = CaptureRequested(error);
    if (!error.empty()) {
        ShowMessageBox("Capture", error.c_str());
        EndProgram(2);
    }
    int32_t fromMs = 0;
    if (StartRequested(fromMs, error) && error.empty() && capture)
        error = "the capture mode plays from 0: give no start time";
    if (!error.empty()) {
        ShowMessageBox("Ostrel", error.c_str());
        EndProgram(2);
    }
    SoundStartFrom(fromMs);
    BindPlatform();
    if (capture) {
        RunCapture();
    } else {
        WebFrames frames;
        Present(AskSettings(), frames);
    }
    // The page shows that the presentation ended once the program has.
    EndProgram(0);
}
