/*
 * Allocates the full block whatever the count, which is checked but not stored.
 */
#include "engine/ParticleArray.h"

#include "engine/Fatal.h"

ParticleArray* ParticleArray::Create(int32_t count) {
    if (count > MaxParticles)
        ReportFatal("mvxParticle", "Too many Particles initialized");
    return new ParticleArray();
}

void ParticleArray::Release() {
    delete this;
}
