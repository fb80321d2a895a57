/*
 * Each instrument is rendered into its own mono sample vector. The loops take time from the sample
 * index and, as the voice needs, advance oscillator phases held in cycles, draw noise from a
 * Random local to the call, and shape the result with StateFilter and an envelope. Nothing is kept
 * between calls, so equal arguments give equal sound. A filter has to be Set before its first
 * sample, and the wave helpers expect phases that Advance keeps from 0 up to but not including 1.
 */
#include "SynthVoices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / kSampleRate;

// At least one sample, so the loops and the bell's end fade never meet an empty vector.
int Frames(double seconds) {
    return std::max(1, static_cast<int>(seconds * kSampleRate));
}

// Polynomial correction of a step at phase 0, so saws and squares do not alias audibly.
double PolyBlep(double phase, double dt) {
    // dt is the phase step per sample, so the correction reaches one sample to each side of the
    // wrap. It is -1 just after the wrap and nears +1 just before it; a saw at phase 0 therefore
    // gives -1 + 1 = 0, the middle of its jump.
    if (phase < dt) {
        double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

double Oscillate(Wave wave, double phase, double dt) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * kPi * phase);
    case Wave::Triangle:
        return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Saw:
        return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square: {
        double v = phase < 0.5 ? 1.0 : -1.0;
        // The square falls at phase 0.5, so the half-cycle shift puts that edge at 0 for PolyBlep;
        // the sign is reversed because the step goes down.
        double shifted = phase + 0.5;
        if (shifted >= 1.0) {
            shifted -= 1.0;
        }
        return v + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
    }
    }
    return 0.0;
}

double Advance(double phase, double dt) {
    phase += dt;
    return phase >= 1.0 ? phase - std::floor(phase) : phase;
}

} // namespace

double NoteFrequency(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// The decays become per-sample factors, so Next multiplies instead of calling exp. An attack of at
// least one sample keeps Next from dividing by zero; a note shorter than its attack releases from
// the level it had reached.
EnvelopeRun::EnvelopeRun(const Envelope& e, double length)
    : attackSamples(std::max(1.0f, e.attack * kSampleRate)), sustain(e.sustain),
      fallStep(static_cast<float>(std::exp(-kDt / e.decay))),
      releaseStep(static_cast<float>(std::exp(-kDt / e.release))),
      holdSamples(static_cast<int>(length * kSampleRate)) {}

// Computes coefficients and leaves the filter state alone, so the cutoff can move while a note
// sounds. The cutoff stops at 0.45 of the sample rate, 19845 Hz, because tan grows without bound
// towards half the rate; the floor on k keeps some damping at full resonance.
void StateFilter::Set(float cutoff, float resonance) {
    float limited = std::clamp(cutoff, 20.0f, 0.45f * kSampleRate);
    g = static_cast<float>(std::tan(kPi * limited / kSampleRate));
    k = std::max(0.05f, 2.0f - 2.0f * resonance);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

std::vector<float> RenderTone(const Patch& p, double frequency, double length, float velocity,
                              uint32_t seed) {
    double tail = std::min(5.0 * p.amp.release, 3.0);
    int count = Frames(length + tail);
    std::vector<float> out(count);
    Random random(seed);
    int unison = std::max(1, p.unison);
    std::vector<double> phases(unison), ratios(unison);
    for (int u = 0; u < unison; ++u) {
        phases[u] = random.Uniform();
        // Spreads the voices evenly from -1 to 1: three voices with a detune of 10 cents play at
        // -10, 0 and +10. A single voice is handled apart to avoid dividing by zero.
        double spread = unison == 1 ? 0.0 : (2.0 * u / (unison - 1) - 1.0);
        ratios[u] = std::pow(2.0, spread * p.detuneCents / 1200.0);
    }
    double subPhase = 0.0;
    // Voices with random phases add in power, so four of them are scaled by one half.
    float gain = velocity / std::sqrt(static_cast<float>(unison));
    StateFilter filter;
    EnvelopeRun amp(p.amp, length), sweep(p.filterEnv, length);
    float baseCutoff = p.cutoff + p.keyTrack * static_cast<float>(frequency);
    filter.Set(baseCutoff, p.resonance);
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double f = frequency;
        bool gliding = p.glideFrom != 0 && t < p.glideTime;
        bool vibrating = p.vibratoDepth > 0 && t > p.vibratoDelay;
        if (gliding || vibrating) {
            double semis = 0.0;
            if (gliding) {
                semis -= p.glideFrom * (1.0 - t / p.glideTime);
            }
            if (vibrating) {
                // Depth grows over 0.3 s and the sine starts at the delay, so the pitch leaves the
                // note without a jump.
                double depth = p.vibratoDepth * std::min(1.0, (t - p.vibratoDelay) / 0.3);
                semis += depth * std::sin(2.0 * kPi * p.vibratoRate * (t - p.vibratoDelay));
            }
            f *= std::exp2(semis / 12.0);
        }
        // Stepped on each sample although the cutoff is updated on every 16th, because the
        // envelope counts time by calls.
        float env = sweep.Next();
        if (p.cutoffEnv != 0 && (i & 15) == 0) {
            filter.Set(baseCutoff + p.cutoffEnv * env, p.resonance);
        }
        double sum = 0.0;
        for (int u = 0; u < unison; ++u) {
            double dt = f * ratios[u] * kDt;
            sum += Oscillate(p.wave, phases[u], dt);
            phases[u] = Advance(phases[u], dt);
        }
        if (p.subLevel > 0) {
            sum += p.subLevel * Oscillate(Wave::Square, subPhase, 0.5 * f * kDt);
            subPhase = Advance(subPhase, 0.5 * f * kDt);
        }
        if (p.noiseLevel > 0) {
            sum += p.noiseLevel * random.Bipolar();
        }
        float shaped = filter.Low(static_cast<float>(sum) * gain);
        out[i] = shaped * amp.Next();
    }
    return out;
}

std::vector<float> RenderBell(double frequency, double length, float ratio, float index,
                              float decay) {
    int count = Frames(length);
    std::vector<float> out(count);
    double carrier = 0.0, modulator = 0.0;
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        // The modulation dies 2.5 times faster than the volume, so the bell starts bright and ends
        // close to a pure sine. mod is in radians and is added to the carrier's angle.
        double mod = index * std::exp(-t / (0.4 * decay)) * std::sin(2.0 * kPi * modulator);
        double attack = std::min(1.0, t / 0.002);
        out[i] =
            static_cast<float>(attack * std::exp(-t / decay) * std::sin(2.0 * kPi * carrier + mod));
        carrier = Advance(carrier, frequency * kDt);
        modulator = Advance(modulator, frequency * ratio * kDt);
    }
    // A short fade keeps the cut-off end silent.
    int fade = std::min(count, Frames(0.01));
    for (int i = 0; i < fade; ++i) {
        out[count - 1 - i] *= static_cast<float>(i) / fade;
    }
    return out;
}

std::vector<float> RenderKick(float punch, float decay) {
    int count = Frames(decay * 5.0);
    std::vector<float> out(count);
    Random random(7);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        // With punch 1 the pitch starts at 474 Hz and settles towards 44. Phase is accumulated
        // from f, since sin(2 * pi * f * t) would give the wrong pitch while f changes.
        double f = 44.0 + 130.0 * punch * std::exp(-t / 0.03) + 300.0 * std::exp(-t / 0.003);
        double body = std::sin(2.0 * kPi * phase) * std::exp(-t / decay);
        double click = 0.35 * punch * random.Bipolar() * std::exp(-t / 0.0012);
        double attack = std::min(1.0, t / 0.0005);
        // Soft clip scaled so that an input of 1 stays 1 while 0.5 rises to about 0.72.
        out[i] = static_cast<float>(std::tanh(1.6 * attack * (body + click)) / std::tanh(1.6));
        phase = Advance(phase, f * kDt);
    }
    return out;
}

std::vector<float> RenderSnare(float tone, float decay, uint32_t seed) {
    int count = Frames(decay * 5.0 + 0.05);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter high, low;
    high.Set(1400, 0.2f);
    low.Set(9000, 0.1f);
    double p1 = 0.0, p2 = 0.0;
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double body = tone * (std::sin(2.0 * kPi * p1) * std::exp(-t / 0.07) +
                              0.5 * std::sin(2.0 * kPi * p2) * std::exp(-t / 0.045));
        // The two filters leave noise roughly between 1400 and 9000 Hz. tone scales just the
        // sines, so 0 leaves noise alone.
        float noise = low.Low(high.High(random.Bipolar())) * std::exp(-t / decay);
        double attack = std::min(1.0, t / 0.0008);
        out[i] = static_cast<float>(attack * (0.8 * body + 1.3 * noise));
        p1 = Advance(p1, (180.0 + 40.0 * std::exp(-t / 0.01)) * kDt);
        p2 = Advance(p2, 330.0 * kDt);
    }
    return out;
}

std::vector<float> RenderClap(uint32_t seed) {
    int count = Frames(0.6);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter band;
    band.Set(1200, 0.45f);
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double env = 0.0;
        // Three bursts at 0, 11 and 22 ms each restart at full level, then the tail takes over at
        // 33 ms. Their windows do not overlap.
        for (int burst = 0; burst < 3; ++burst) {
            double u = t - burst * 0.011;
            if (u >= 0.0 && u < 0.011) {
                env = std::max(env, std::exp(-u / 0.004));
            }
        }
        if (t >= 0.033) {
            env = std::max(env, std::exp(-(t - 0.033) / 0.11));
        }
        out[i] = 2.2f * band.Band(random.Bipolar()) * static_cast<float>(env);
    }
    return out;
}

std::vector<float> RenderHat(float decay, uint32_t seed) {
    static const double kMetal[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    int count = Frames(decay * 5.0 + 0.01);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter band, high;
    band.Set(10000, 0.3f);
    high.Set(7000, 0.1f);
    double phases[6] = {};
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double metal = 0.0;
        for (int m = 0; m < 6; ++m) {
            // Plain squares from about 472 to 1840 Hz; the filters below keep mainly their upper
            // harmonics.
            metal += phases[m] < 0.5 ? 1.0 : -1.0;
            phases[m] = Advance(phases[m], kMetal[m] * 2.3 * kDt);
        }
        float x = static_cast<float>(metal / 6.0 + 0.6 * random.Bipolar());
        float shaped = high.High(band.Band(x) * 2.0f);
        double attack = std::min(1.0, t / 0.0004);
        out[i] = shaped * static_cast<float>(attack * std::exp(-t / decay));
    }
    return out;
}

std::vector<float> RenderCrash(float decay, uint32_t seed) {
    int count = Frames(decay * 5.0);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter high, low;
    high.Set(4500, 0.15f);
    low.Set(14000, 0.05f);
    double phases[4] = {};
    static const double kPartials[4] = {3210.0, 4870.0, 6123.0, 8411.0};
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double metal = 0.0;
        for (int m = 0; m < 4; ++m) {
            metal += std::sin(2.0 * kPi * phases[m]);
            phases[m] = Advance(phases[m], kPartials[m] * kDt);
        }
        float x = static_cast<float>(random.Bipolar() + 0.15 * metal);
        // The weights add up to 1: a short splash on top of the long decay.
        double env =
            std::min(1.0, t / 0.002) * (0.7 * std::exp(-t / decay) + 0.3 * std::exp(-t / 0.08));
        out[i] = low.Low(high.High(x)) * static_cast<float>(env);
    }
    return out;
}

std::vector<float> RenderTom(double startHz, double endHz, float decay) {
    int count = Frames(decay * 5.0);
    std::vector<float> out(count);
    double phase = 0.0;
    // Pitch settles faster than loudness: going from 200 to 100 Hz, it is at about 137 Hz after
    // one `fall`.
    double fall = decay * 0.35;
    for (int i = 0; i < count; ++i) {
        double t = i * kDt;
        double f = endHz + (startHz - endHz) * std::exp(-t / fall);
        double attack = std::min(1.0, t / 0.0008);
        out[i] = static_cast<float>(attack * std::exp(-t / decay) * std::sin(2.0 * kPi * phase));
        phase = Advance(phase, f * kDt);
    }
    return out;
}

std::vector<float> RenderRiser(double length, uint32_t seed) {
    int count = Frames(length);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter band;
    for (int i = 0; i < count; ++i) {
        double u = static_cast<double>(i) / count;
        if ((i & 15) == 0) {
            // Equal time per octave: 300 Hz at the start, about 1643 at the middle, near 9000 at
            // the end.
            band.Set(static_cast<float>(300.0 * std::pow(30.0, u)), 0.6f);
        }
        // The swell is loudest at the end, so the last 4 ms ramp down to avoid a click.
        double fadeOut = std::min(1.0, (count - i) / (0.004 * kSampleRate));
        out[i] = band.Band(random.Bipolar()) * static_cast<float>(u * u * fadeOut);
    }
    return out;
}

std::vector<float> RenderSweepDown(double length, uint32_t seed) {
    int count = Frames(length);
    std::vector<float> out(count);
    Random random(seed);
    StateFilter low;
    for (int i = 0; i < count; ++i) {
        double u = static_cast<double>(i) / count;
        if ((i & 15) == 0) {
            // Falls from 12000 towards 360 Hz. Index 0 passes the update test, so the filter is
            // set before its first sample.
            low.Set(static_cast<float>(12000.0 * std::pow(0.03, u)), 0.3f);
        }
        double attack = std::min(1.0, i / (0.002 * kSampleRate));
        out[i] = low.Low(random.Bipolar()) * static_cast<float>(attack * (1.0 - u) * (1.0 - u));
    }
    return out;
}
