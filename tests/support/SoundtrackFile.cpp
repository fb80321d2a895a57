/*
 * Decodes the soundtrack to mono floats and measures it by time in seconds. Soundtrack() does the
 * decoding on its first call and hands out the same Track afterwards; Rms and OnsetNear turn
 * seconds into sample indices with the rate stored there.
 */
#include "support/SoundtrackFile.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>

std::string BuiltDataPath(const std::string& name) {
    return std::string(OSTREL_BUILD_DIR) + "/data/" + name;
}

double Track::Rms(double from, double to) const {
    size_t a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double>(mono[i]) * mono[i];
    return std::sqrt(sum / (b - a));
}

const Track& Soundtrack() {
    static Track track;
    static bool loaded = false;
    if (loaded)
        return track;
    // Set before decoding, so a failed attempt is not repeated: later calls get the same empty
    // track.
    loaded = true;
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (h == nullptr)
        return track;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, BuiltDataPath("velmorath.mp3").c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(h, &track.rate, &track.channels, &encoding);
        std::vector<float> buffer(8192);
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(h, buffer.data(), buffer.size() * sizeof(float), &done);
            size_t frames = done / sizeof(float) / 2;
            for (size_t i = 0; i < frames; ++i) {
                float l = buffer[2 * i], rr = buffer[2 * i + 1];
                track.peak = std::max({track.peak, std::fabs(l), std::fabs(rr)});
                track.mono.push_back(0.5f * (l + rr));
            }
            // Checked only after the samples are stored, since the read that reports the end may
            // still deliver some.
            if (r != MPG123_OK)
                break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return track;
}

// The ratio of the energy just after each 1 ms step to the energy of the 30 ms before it.
double OnsetNear(const Track& t, double expected, double reach) {
    const int hop = static_cast<int>(t.rate / 1000);
    // Mean squared difference between neighbouring samples, which favours high frequencies.
    // Positions outside the track add nothing, but the divisor stays count.
    auto energy = [&](long from, long count) {
        // The tiny start value keeps the logarithm finite in silence.
        double sum = 1e-12;
        for (long i = std::max(1L, from); i < from + count && i < static_cast<long>(t.mono.size());
             ++i) {
            double d = t.mono[i] - t.mono[i - 1];
            sum += d * d;
        }
        return sum / count;
    };
    double best = -1e9, bestTime = -1;
    long first = static_cast<long>((expected - reach) * t.rate);
    long last = static_cast<long>((expected + reach) * t.rate);
    for (long at = first; at <= last; at += hop) {
        // At 44100 Hz a hop is 44 samples, so 220 samples from `at` on are compared with the 1320
        // before it.
        double rise = std::log(energy(at, 5 * hop)) - std::log(energy(at - 30 * hop, 30 * hop));
        // The strict comparison keeps the earliest of equal rises.
        if (rise > best) {
            best = rise;
            bestTime = static_cast<double>(at) / t.rate;
        }
    }
    return bestTime;
}
