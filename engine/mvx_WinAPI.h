// The window module: display mode, the presentation window and its GL context, over SDL.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

extern int32_t displayWidth, displayHeight, displayColorBits;
extern bool displayFullscreen;
// True from the window's creation until Escape or a close request; the frame loop runs on it.
extern bool running;
extern SDL_Window* mainWindow;
extern void* glContext;

// Switches the mode (full screen), creates the window and makes a GL context current.
// Returns only on success; every failure ends the program through ReportFatal.
void OpenDisplay(const char* title, int32_t width, int32_t height, int32_t colorBits,
                 bool fullscreen);
// Releases everything in reverse.
void CloseDisplay();
// The tear-down that CloseDisplay and ReportFatal share; safe with nothing open.
void TearDownDisplay();

// Escape, a quit request or the window's close request: the only events the window module acts
// on, and the only ones that enter the queue while the display is open.
bool EventEndsPresentation(const SDL_Event& event);
// Handles at most one waiting window event (Escape and close requests clear `running`).
void PumpOneMessage();
// Sends the window its destroy message: clears `running`.
void SendDestroy();
// Presents the back buffer; false when it failed. Without a window (tests) it does nothing.
bool SwapDisplayBuffers();
