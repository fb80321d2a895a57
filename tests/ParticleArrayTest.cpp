/*
 * Checks that a particle array starts out zeroed, is indexed from 1, and ends the program when
 * asked for more than its capacity.
 */
#include "engine/ParticleArray.h"

#include <gtest/gtest.h>

namespace {

bool AllZero(const Particle& p) {
    return p.x == 0 && p.y == 0 && p.z == 0 && p.phaseX == 0 && p.phaseY == 0 && p.phaseZ == 0 &&
           p.radiusX == 0 && p.radiusY == 0 && p.radiusZ == 0 && p.alpha == 0;
}

} // namespace

TEST(ParticleArray, AcceptsUpToCapacityWithEveryRecordZero) {
    for (int32_t count : {5000, 160, 0, -1}) {
        ParticleArray* array = ParticleArray::Create(count);
        ASSERT_NE(array, nullptr);
        // All MaxParticles records are checked whatever the count, so 160, 0 and -1 must also give
        // a fully zeroed array.
        for (int32_t i = 1; i <= MaxParticles; ++i)
            ASSERT_TRUE(AllZero((*array)[i])) << "count " << count << ", record " << i;
        array->Release();
    }
}

TEST(ParticleArray, RecordsAreNumberedFromOne) {
    ParticleArray* array = ParticleArray::Create(160);
    (*array)[1].x = 1;
    (*array)[MaxParticles].alpha = 2;
    // Index i reaches records[i - 1], so the last valid index is MaxParticles itself.
    EXPECT_EQ(array->records[0].x, 1);
    EXPECT_EQ(array->records[MaxParticles - 1].alpha, 2);
    array->Release();
}

TEST(ParticleArrayDeathTest, AboveCapacityIsFatal) {
    EXPECT_EXIT(ParticleArray::Create(5001), testing::ExitedWithCode(1),
                "mvxParticle: Too many Particles initialized");
}
