// The soundtrack's mixing desk: buses, sends, the kick's ducking, reverb, echo and the master.
#pragma once

#include <vector>

struct StereoBus {
    std::vector<float> left, right;
};

// Where a rendered sound goes and how loud.
struct Placement {
    float gain = 1.0f;
    float pan = 0.0f;    // -1 left .. 1 right
    float reverb = 0.0f; // send levels
    float echo = 0.0f;
    bool drums = false; // drums are not ducked by the kick
};

struct Mix {
    int frames = 0;
    StereoBus music, drums, reverb, echo;
    std::vector<float> duck; // gain on the music bus, 1 where no kick pushes it down
};

void CreateMix(Mix& mix, double seconds);
void Place(Mix& mix, const std::vector<float>& mono, double time, const Placement& placement);
// Two renders of one part, one per side, for width.
void PlaceWide(Mix& mix, const std::vector<float>& left, const std::vector<float>& right,
               double time, const Placement& placement);
// The music bus dips by depth right after time and recovers over `recovery` seconds.
void Duck(Mix& mix, double time, float depth, float recovery);

// Sums the buses through the effects, limits the peaks, normalises the loudest sample to
// `peak` and fades out over the last `fadeSeconds`.
void RenderMaster(Mix& mix, float peak, double fadeSeconds, std::vector<float>& left,
                  std::vector<float>& right);
