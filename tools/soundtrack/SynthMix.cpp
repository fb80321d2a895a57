/*
 * Sounds are summed into four stereo buses and then turned into one finished stereo track.
 * CreateMix must come first, since it sizes and clears the buses; Place, PlaceWide and Duck then
 * add sounds and gain dips in whatever order, at times given in seconds. RenderMaster comes last:
 * it turns the two send buses into their effects in place, sums them with the drums and the ducked
 * music, and shapes the level. It moves the music bus out of the Mix, so another track needs
 * CreateMix again.
 */
#include "SynthMix.h"

#include "SynthVoices.h"

#include <algorithm>
#include <cmath>

namespace {

// A delay line with a low-passed feedback path. The line must be sized before Run is called,
// because its length is the delay: 1116 samples at 44100 Hz repeat about every 25 ms.
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0.0f;
    float Run(float x, float feedback, float damp) {
        float out = line[at];
        store = out * (1.0f - damp) + store * damp;
        line[at] = x + store * feedback;
        at = at + 1 == line.size() ? 0 : at + 1;
        return out;
    }
};

struct Allpass {
    std::vector<float> line;
    size_t at = 0;
    float Run(float x) {
        float delayed = line[at];
        float out = delayed - x;
        line[at] = x + delayed * 0.5f;
        at = at + 1 == line.size() ? 0 : at + 1;
        return out;
    }
};

// A plate-like room: parallel damped combs into series all-passes, one set per side. Works
// in place: the send bus becomes the room's output.
void Reverberate(StereoBus& bus, int frames) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpasses[4] = {556, 441, 341, 225};
    Comb combs[2][8];
    Allpass allpasses[2][4];
    for (int side = 0; side < 2; ++side) {
        // The right side's lines are 23 samples longer, so its first comb has 1139 samples against
        // 1116 on the left.
        int spread = side * 23;
        for (int i = 0; i < 8; ++i) {
            combs[side][i].line.assign(kCombs[i] + spread, 0.0f);
        }
        for (int i = 0; i < 4; ++i) {
            allpasses[side][i].line.assign(kAllpasses[i] + spread, 0.0f);
        }
    }
    for (int n = 0; n < frames; ++n) {
        // Both sides hear the same mono input; the spread of the lines makes them differ.
        float input = (bus.left[n] + bus.right[n]) * 0.015f;
        float out[2];
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (Comb& comb : combs[side]) {
                sum += comb.Run(input, 0.86f, 0.25f);
            }
            for (Allpass& allpass : allpasses[side]) {
                sum = allpass.Run(sum);
            }
            out[side] = sum;
        }
        bus.left[n] = out[0];
        bus.right[n] = out[1];
    }
}

// Ping-pong echo, in place: each repeat changes side and loses some treble.
void Echo(StereoBus& bus, int frames, double seconds, float feedback) {
    // For 0.372 s this gives 16405 samples. Earlier output is read back from the same bus, so
    // going forward through n lets repeats feed further repeats: a left click returns on the right
    // at 0.42 and then on the left at about 0.18, before filtering.
    int delay = static_cast<int>(seconds * kSampleRate);
    StateFilter toneLeft, toneRight;
    toneLeft.Set(3500, 0.0f);
    toneRight.Set(3500, 0.0f);
    for (int n = 0; n < frames; ++n) {
        float fromLeft = n >= delay ? bus.left[n - delay] : 0.0f;
        float fromRight = n >= delay ? bus.right[n - delay] : 0.0f;
        bus.left[n] = toneLeft.Low(bus.left[n] + fromRight * feedback);
        bus.right[n] = toneRight.Low(bus.right[n] * 0.5f + fromLeft * feedback);
    }
}

void PanGains(float pan, float& left, float& right) {
    double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * 0.25 * 3.14159265358979323846;
    left = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    right = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
}

void AddInto(std::vector<float>& bus, const std::vector<float>& mono, int start, float gain) {
    int frames = static_cast<int>(bus.size());
    int count = static_cast<int>(mono.size());
    // A negative start skips the part before the track, so with start -100 sample 100 lands on
    // bus[0]; whatever runs past the end is dropped.
    for (int i = std::max(0, -start); i < count && start + i < frames; ++i) {
        bus[start + i] += mono[i] * gain;
    }
}

} // namespace

void CreateMix(Mix& mix, double seconds) {
    mix.frames = static_cast<int>(seconds * kSampleRate);
    for (StereoBus* bus : {&mix.music, &mix.drums, &mix.reverb, &mix.echo}) {
        bus->left.assign(mix.frames, 0.0f);
        bus->right.assign(mix.frames, 0.0f);
    }
    mix.duck.assign(mix.frames, 1.0f);
}

void PlaceWide(Mix& mix, const std::vector<float>& left, const std::vector<float>& right,
               double time, const Placement& p) {
    int start = static_cast<int>(std::lround(time * kSampleRate));
    float gl, gr;
    PanGains(p.pan, gl, gr);
    StereoBus& dry = p.drums ? mix.drums : mix.music;
    AddInto(dry.left, left, start, p.gain * gl);
    AddInto(dry.right, right, start, p.gain * gr);
    if (p.reverb > 0) {
        AddInto(mix.reverb.left, left, start, p.gain * p.reverb * gl);
        AddInto(mix.reverb.right, right, start, p.gain * p.reverb * gr);
    }
    if (p.echo > 0) {
        AddInto(mix.echo.left, left, start, p.gain * p.echo * gl);
        AddInto(mix.echo.right, right, start, p.gain * p.echo * gr);
    }
}

void Place(Mix& mix, const std::vector<float>& mono, double time, const Placement& p) {
    PlaceWide(mix, mono, mono, time, p);
}

void Duck(Mix& mix, double time, float depth, float recovery) {
    int start = static_cast<int>(std::lround(time * kSampleRate));
    // After five time constants the dip is below 1 % of depth and can stop.
    int count = static_cast<int>(recovery * 5.0f * kSampleRate);
    int attack = kSampleRate / 200;
    float fall = 1.0f;
    float fallStep = std::exp(-1.0f / (kSampleRate * recovery));
    // fall is stepped in the loop header so that it keeps decaying through samples skipped before
    // the track's start.
    for (int i = 0; i < count && start + i < mix.frames; ++i, fall *= fallStep) {
        if (start + i < 0) {
            continue;
        }
        float ramp = std::min(1.0f, static_cast<float>(i) / attack);
        float gain = 1.0f - depth * ramp * fall;
        // Overlapping dips do not multiply; the deeper one wins.
        mix.duck[start + i] = std::min(mix.duck[start + i], gain);
    }
}

void RenderMaster(Mix& mix, float peak, double fadeSeconds, std::vector<float>& left,
                  std::vector<float>& right) {
    int frames = mix.frames;
    Reverberate(mix.reverb, frames);
    Echo(mix.echo, frames, 0.372, 0.42f);
    left = std::move(mix.music.left);
    right = std::move(mix.music.right);
    StateFilter dcLeft, dcRight;
    dcLeft.Set(22, 0.0f);
    dcRight.Set(22, 0.0f);
    for (int n = 0; n < frames; ++n) {
        float l = left[n] * mix.duck[n] + mix.drums.left[n] + mix.reverb.left[n] + mix.echo.left[n];
        float r =
            right[n] * mix.duck[n] + mix.drums.right[n] + mix.reverb.right[n] + mix.echo.right[n];
        left[n] = dcLeft.High(l);
        right[n] = dcRight.High(r);
    }
    // Soft knee above 0.5 of the loudest sample: drum peaks give way, the body stays loud.
    float loudest = 1e-9f;
    for (int n = 0; n < frames; ++n) {
        loudest = std::max({loudest, std::fabs(left[n]), std::fabs(right[n])});
    }
    // With a loudest sample of 1 the knee is 0.5, and 1 comes out as 0.5 + 0.5 * tanh(1), about
    // 0.88. The curve leaves the knee with slope 1, and the 1e-9 floor keeps the division valid
    // for silence.
    float knee = 0.5f * loudest;
    auto limit = [knee](float x) {
        float a = std::fabs(x);
        if (a <= knee) {
            return x;
        }
        float over = (a - knee) / knee;
        float shaped = knee + knee * std::tanh(over);
        return x < 0 ? -shaped : shaped;
    };
    // Measured again because limiting has lowered the peak that the gain is based on.
    loudest = 1e-9f;
    for (int n = 0; n < frames; ++n) {
        left[n] = limit(left[n]);
        right[n] = limit(right[n]);
        loudest = std::max({loudest, std::fabs(left[n]), std::fabs(right[n])});
    }
    float gain = peak / loudest;
    int fadeFrames = static_cast<int>(fadeSeconds * kSampleRate);
    for (int n = 0; n < frames; ++n) {
        float g = gain;
        int toEnd = frames - n;
        if (toEnd < fadeFrames) {
            // Halfway through the fade the squared gain is a quarter. A fadeFrames of 0 never gets
            // here, since toEnd is at least 1.
            float u = static_cast<float>(toEnd) / fadeFrames;
            g *= u * u;
        }
        left[n] *= g;
        right[n] *= g;
    }
}
