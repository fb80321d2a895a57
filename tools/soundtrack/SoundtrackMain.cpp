// ostrel_soundtrack OUT.mp3: composes, renders and encodes the presentation's music.
#include "Mp3Writer.h"
#include "SoundScore.h"
#include "SynthMix.h"

#include <ctime>
#include <cstdio>

namespace {

// Processor time, not wall time: the machine is shared.
double SecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.mp3\n", argv[0]);
        return 2;
    }
    std::clock_t start = std::clock();
    Mix mix;
    CreateMix(mix, kTrackSeconds);
    ComposeSoundtrack(mix);
    double composed = SecondsSince(start);
    std::vector<float> left, right;
    // -3 dBFS before encoding leaves room for the encoder's ripple on the peaks.
    RenderMaster(mix, 0.708f, kFadeSeconds, left, right);
    double mastered = SecondsSince(start);
    std::string error = WriteMp3(argv[1], left, right, 160, 7);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s: composed %.1f s, mixed %.1f s, encoded %.1f s\n", argv[1], composed,
                mastered - composed, SecondsSince(start) - mastered);
    return 0;
}
