// The page's program: the desktop's start-up and shutdown around the browser's frame loop,
// or the capture mode when the address asks for it.
#include "dialog/ConfigDialog.h"
#include "dialog/Settings.h"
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
    BindPlatform();
    if (capture) {
        RunCapture();
    } else {
        SetDefaultSettings();
        if (ShowConfigDialog() == -1)
            ReportFatal("Startup Dialog", "Can`t create startup dialog");
        // The browser decodes the music beside the loading of the pictures.
        if (musicEnabled)
            SoundDecodeAhead(MusicPath().c_str());
        StartUpAfterDialog();
        RunWebFrameLoop();
        Shutdown();
    }
    // The page shows that the presentation ended once the program has.
    EndProgram(0);
}
