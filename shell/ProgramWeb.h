// The frame loop in the browser.
#pragma once

// Runs frames until `running` is false. Between frames it awaits the browser's next frame
// until the position is due; it never busy-waits. A stream that has ended, or a position that
// stood still for two seconds, ends the presentation as the desktop's wait does.
void RunWebFrameLoop();
