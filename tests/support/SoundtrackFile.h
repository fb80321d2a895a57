// The generated soundtrack decoded to mono, and where its onsets are.
#pragma once

#include <string>
#include <vector>

// A file of the generated data/ (this build's, or the one the build was pointed at).
std::string BuiltDataPath(const std::string& name);

struct Track {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono; // (left + right) / 2
    float peak = 0;
    double Seconds() const { return static_cast<double>(mono.size()) / rate; }
    double Rms(double from, double to) const;
};

// data/velmorath.mp3, decoded once; empty when it cannot be read.
const Track& Soundtrack();

// Where the loudness of the high-passed signal jumps most within `reach` of `expected` (s).
double OnsetNear(const Track& t, double expected, double reach);
