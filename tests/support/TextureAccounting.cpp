/*
 * Collects texture names from the picture slots and from recorded delete calls, so that a test can
 * match what was loaded against what was freed.
 */
#include "support/TextureAccounting.h"

#include "engine/ImageTexture.h"

std::array<uint32_t, pictureCount> SlotTextureNames() {
    std::array<uint32_t, pictureCount> names{};
    for (size_t i = 0; i < pictureCount; ++i)
        names[i] = *pictureFiles[i].slot ? (*pictureFiles[i].slot)->glName : 0;
    return names;
}

std::map<uint32_t, int> DeletedTextureCounts(const GlRecorder& rec) {
    std::map<uint32_t, int> counts;
    // Argument 0 of glDeleteTextures is the count, so names start at 1. A name listed twice in one
    // call counts twice.
    for (const GlCall& call : rec.Named("glDeleteTextures"))
        for (size_t i = 1; i < call.args.size(); ++i)
            ++counts[static_cast<uint32_t>(call.args[i])];
    return counts;
}

void ReleaseEverything() {
    for (TextureSlot* slot :
         {&texLoading, &texP1, &texP2, &texBneedles1, &texBneedles4, &texBhand1, &texBhand4,
          &texBCry1, &texBCry4, &texBScream1, &texBScream4, &texBScream5})
        ReleaseSlot(*slot);
    ReleaseResources();
}
