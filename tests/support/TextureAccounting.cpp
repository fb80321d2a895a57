#include "support/TextureAccounting.h"

#include "engine/ImageTexture.h"

const std::array<NamedSlot, 22> allSlots = {{
    {"texLoading", &texLoading},
    {"texDirt", &texDirt},
    {"texDirt2", &texDirt2},
    {"texDirt3", &texDirt3},
    {"texDirt4", &texDirt4},
    {"texDirt5", &texDirt5},
    {"texFlare", &texFlare},
    {"texP1", &texP1},
    {"texP2", &texP2},
    {"texP3", &texP3},
    {"texAlogo", &texAlogo},
    {"texAleft", &texAleft},
    {"texAright", &texAright},
    {"texBneedles1", &texBneedles1},
    {"texBneedles4", &texBneedles4},
    {"texBhand1", &texBhand1},
    {"texBhand4", &texBhand4},
    {"texBCry1", &texBCry1},
    {"texBCry4", &texBCry4},
    {"texBScream1", &texBScream1},
    {"texBScream4", &texBScream4},
    {"texBScream5", &texBScream5},
}};

std::array<uint32_t, 22> SlotTextureNames() {
    std::array<uint32_t, 22> names{};
    for (size_t i = 0; i < allSlots.size(); ++i)
        names[i] = *allSlots[i].slot ? (*allSlots[i].slot)->glName : 0;
    return names;
}

std::map<uint32_t, int> DeletedTextureCounts(const GlRecorder& rec) {
    std::map<uint32_t, int> counts;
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
