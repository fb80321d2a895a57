#include "BeatSchedule.h"

namespace {

constexpr int kFrameMs = 15;
constexpr int kEndMs = 306100;

double Seconds(int ms) {
    return ms / 1000.0;
}

bool InSpan(int t, int from, int to) {
    return t >= from && t <= to;
}

// A scene clock: an event is seen on the first update at or after `next` and carried out on
// the update after that, which also times the next event from itself.
struct SceneClock {
    int next = 0;
    int interval = 0;
    bool pending = false;

    // Returns true when this update carries out an event.
    bool Update(int t) {
        bool fired = false;
        if (pending) {
            next = t + interval;
            pending = false;
            fired = true;
        }
        if (next <= t) {
            pending = true;
        }
        return fired;
    }
};

} // namespace

BeatClocks SimulateBeatClocks() {
    BeatClocks clocks;
    const int burstStarts[] = {42350, 50350, 74310, 82270, 90290, 137658};
    bool burstSeen[6] = {};
    int beatNext = 1000;
    bool inBeat = false;
    bool gemStarted = false, ballStarted = false, urchinStarted = false, tubeStarted = false;
    SceneClock gem, ball, urchinJump, urchinStep, tube;

    for (int t = 0; t < kEndMs; t += kFrameMs) {
        // Bursts show in the frame that triggers them.
        for (int i = 0; i < 6; ++i) {
            if (!burstSeen[i] && InSpan(t, burstStarts[i], burstStarts[i] + 500)) {
                burstSeen[i] = true;
                clocks.tileBursts.push_back(Seconds(t));
            }
        }
        // Built-in beat: flashes from the frame that reaches beatNext.
        if (t < 42350) {
            if (beatNext <= t && !inBeat) {
                inBeat = true;
                clocks.openingFlashes.push_back(Seconds(t));
            }
            if (t - 300 >= beatNext) {
                beatNext = t + 1000;
                inBeat = false;
            }
        }
        // Gem: the cloud lights up on the update after the beat is seen, shown a frame later.
        if (InSpan(t, 58330, 106099)) {
            if (!gemStarted) {
                gemStarted = true;
                gem = {t + 1960, 1960, false};
            }
            if (gem.Update(t)) {
                clocks.gemPulses.push_back(Seconds(t + kFrameMs));
            }
        }
        // Ball: a jump changes the path indices; the next update moves the ball there.
        if (InSpan(t, 106100, 153999)) {
            if (!ballStarted) {
                ballStarted = true;
                ball = {1000, 1940, false};
            }
            bool paused = t > 137123 && t < 138125;
            if (!paused && ball.Update(t)) {
                clocks.ballJumps.push_back(Seconds(t + 2 * kFrameMs));
            }
        }
        if (InSpan(t, 219400, 252299)) {
            if (!urchinStarted) {
                urchinStarted = true;
                urchinJump = {t + 900, 900, false};
                urchinStep = {t + 450, 450, false};
            }
            if (urchinJump.Update(t)) {
                clocks.urchinJumps.push_back(Seconds(t + kFrameMs));
            }
            if (urchinStep.Update(t)) {
                clocks.urchinSteps.push_back(Seconds(t + kFrameMs));
            }
        }
        if (InSpan(t, 252300, 290999)) {
            if (!tubeStarted) {
                tubeStarted = true;
                tube = {t + 450, 450, false};
            }
            if (tube.Update(t)) {
                clocks.tubeSteps.push_back(Seconds(t + kFrameMs));
            }
        }
    }
    return clocks;
}
