// The page's capture mode (index.html?capture=MS&size=WxH[&dim=1]): the frame a capture run of the
// capture tool writes for that time and size, handed to the page as a PNG.
#pragma once

#include <string>

// True when the page asks for a capture; false with `error` set when it asks badly.
bool CaptureRequested(std::string& error);
// Plays from 0 on the virtual clock, without drawing until MS, and publishes the first frame
// at or after MS: window.ostrelCapturedFrame, then document.title "captured".
void RunCapture();

// The value of the page's address named `name`, read whole whatever its length (a value cut short
// could still parse, as another one); `given` false when the address has none.
std::string AddressValue(const char* name, bool& given);
