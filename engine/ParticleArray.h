// A fixed block of particle records that effects address directly, numbered from 1.
#pragma once

#include <cstdint>

struct Particle {
    double x = 0, y = 0, z = 0;
    int32_t phaseX = 0, phaseY = 0, phaseZ = 0;
    double radiusX = 0, radiusY = 0, radiusZ = 0;
    double alpha = 0;
};

constexpr int32_t MaxParticles = 5000;

struct ParticleArray {
    Particle records[MaxParticles];

    // All records zero; a count above MaxParticles is fatal.
    static ParticleArray* Create(int32_t count);
    void Release();

    // Record i, 1 <= i <= MaxParticles.
    Particle& operator[](int32_t i) { return records[i - 1]; }
};
