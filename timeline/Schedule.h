// The fixed choreography of the presentation, written into the eight layers at start-up.
#pragma once

void BuildTimeline();
