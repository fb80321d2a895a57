// Which texture names were deleted how often, and which names the slots hold.
#pragma once

#include "effects/Pictures.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"

#include <array>
#include <cstdint>
#include <map>

// The texture name each slot holds now (0 for an empty slot), in load order.
std::array<uint32_t, pictureCount> SlotTextureNames();
// How often each texture name was handed to glDeleteTextures.
std::map<uint32_t, int> DeletedTextureCounts(const GlRecorder& rec);
// Releases what LoadResources made: the slots the scenes would release, then ReleaseResources.
void ReleaseEverything();
