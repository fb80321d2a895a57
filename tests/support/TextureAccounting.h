// Which texture names were deleted how often, and which names the 22 slots hold.
#pragma once

#include "shell/Resources.h"
#include "support/GlRecorder.h"

#include <array>
#include <cstdint>
#include <map>

struct NamedSlot {
    const char* name;
    TextureSlot* slot;
};
// The slots in load order.
extern const std::array<NamedSlot, 22> allSlots;

// The texture name each slot holds now (0 for an empty slot), in load order.
std::array<uint32_t, 22> SlotTextureNames();
// How often each texture name was handed to glDeleteTextures.
std::map<uint32_t, int> DeletedTextureCounts(const GlRecorder& rec);
// Releases what LoadResources made: the slots the scenes would release, then ReleaseResources.
void ReleaseEverything();
