// Sound sources of the soundtrack: oscillators, filters, envelopes, tuned voices and drums.
// Every source renders one mono signal that starts at its own time 0.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kSampleRate = 44100;

// Small fixed-seed generator: the same seed gives the same sound on every build.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); } // [0, 1)
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }              // [-1, 1)
};

double NoteFrequency(int midiNote);

enum class Wave { Sine, Triangle, Saw, Square };

// Linear attack, exponential fall to the sustain level, exponential release after the note.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.2f; // time constant
    float sustain = 1.0f;
    float release = 0.1f; // time constant
};
// Steps an envelope one sample at a time; a note is held for `length` seconds.
struct EnvelopeRun {
    EnvelopeRun(const Envelope& e, double length);
    float Next() {
        float v;
        if (n < holdSamples) {
            if (n < attackSamples) {
                v = n / attackSamples;
            } else {
                v = sustain + (1.0f - sustain) * fall;
                fall *= fallStep;
            }
            last = v;
        } else {
            v = last * release;
            release *= releaseStep;
        }
        ++n;
        return v;
    }

  private:
    float attackSamples, sustain, fall = 1.0f, fallStep, release = 1.0f, releaseStep, last = 0.0f;
    int n = 0, holdSamples;
};

// Zero-delay-feedback state-variable filter.
struct StateFilter {
    float ic1 = 0, ic2 = 0, g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    void Set(float cutoff, float resonance); // resonance 0..1
    void Run(float x, float& low, float& band, float& high) {
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
    float Low(float x) {
        float l, b, h;
        Run(x, l, b, h);
        return l;
    }
    float High(float x) {
        float l, b, h;
        Run(x, l, b, h);
        return h;
    }
    float Band(float x) {
        float l, b, h;
        Run(x, l, b, h);
        return b;
    }
};

// A tuned voice: detuned oscillators, a sub oscillator, an enveloped low-pass, vibrato.
struct Patch {
    Wave wave = Wave::Saw;
    int unison = 1;
    float detuneCents = 0;
    float subLevel = 0; // square one octave down
    float noiseLevel = 0;
    Envelope amp;
    float cutoff = 8000; // Hz
    float cutoffEnv = 0; // Hz added at the filter envelope's peak
    Envelope filterEnv;
    float keyTrack = 0; // cutoff follows pitch: cutoff += keyTrack * frequency
    float resonance = 0.1f;
    float vibratoDepth = 0; // semitones
    float vibratoRate = 5;
    float vibratoDelay = 0.3f;
    float glideFrom = 0; // semitones below the note the pitch slides up from
    float glideTime = 0.05f;
};
std::vector<float> RenderTone(const Patch& patch, double frequency, double length, float velocity,
                              uint32_t seed);

// Two-operator frequency modulation: bells, glassy keys.
std::vector<float> RenderBell(double frequency, double length, float ratio, float index,
                              float decay);

// Drums. Lengths in seconds where they have one.
std::vector<float> RenderKick(float punch, float decay);
std::vector<float> RenderSnare(float tone, float decay, uint32_t seed);
std::vector<float> RenderClap(uint32_t seed);
std::vector<float> RenderHat(float decay, uint32_t seed);
std::vector<float> RenderCrash(float decay, uint32_t seed);
std::vector<float> RenderTom(double startHz, double endHz, float decay);
// Noise whose band-pass sweeps up over the length, swelling until the end.
std::vector<float> RenderRiser(double length, uint32_t seed);
// Noise that falls away from a bright start: a sweep after an impact.
std::vector<float> RenderSweepDown(double length, uint32_t seed);
