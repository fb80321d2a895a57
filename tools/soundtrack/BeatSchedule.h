// When the pictures change: the section starts and the beat clocks of the presentation, as
// the soundtrack has to follow them. Times in seconds of music.
#pragma once

#include <vector>

// Section starts, in order: tiles, tunnel, gem, glow ball, ribbon, swirl, ribbon again, invert,
// ribbon again, flicker, plates, urchin, tube, finale.
constexpr double kTilesStart = 13.0;
constexpr double kTunnelStart = 42.0;
constexpr double kGemStart = 58.33;
constexpr double kBallStart = 106.1;
constexpr double kRibbonStart = 154.0;
constexpr double kSwirlStart = 167.7;
constexpr double kSwirlEnd = 172.4;
constexpr double kInvertStart = 182.3;
constexpr double kInvertEnd = 186.24;
constexpr double kFlickerStart = 202.38;
constexpr double kPlatesStart = 206.81;
constexpr double kUrchinStart = 219.4;
constexpr double kTubeStart = 252.3;
constexpr double kFinaleStart = 291.0;
constexpr double kPresentationEnd = 306.1;
// The ball scene's updates stand still over this second.
constexpr double kBallPauseStart = 137.124;
constexpr double kBallPauseEnd = 138.125;

// The moments at which each clock's event first shows on screen.
struct BeatClocks {
    std::vector<double> openingFlashes; // built-in beat, first 42.35 s
    std::vector<double> tileBursts;     // the six tile bursts
    std::vector<double> gemPulses;      // particle cloud lights up
    std::vector<double> ballJumps;      // glow ball leaps
    std::vector<double> urchinJumps;    // urchin leaps
    std::vector<double> urchinSteps;    // picture tiles step
    std::vector<double> tubeSteps;      // picture tiles step
};

// Plays the presentation's own frame loop and timeline, without drawing, on a clock that starts
// a frame every 15 ms, the pace of a machine that keeps up: every clock's lateness then is what
// that pace gives it. Leaves the timeline empty and the loading's objects released.
BeatClocks SimulateBeatClocks();
