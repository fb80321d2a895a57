// The loading screen's frame.
#pragma once

// The loading picture on a grey that darkens with loadProgress; the caller presents it.
void DrawLoadingFrame();
