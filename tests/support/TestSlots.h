// Hand-made textures in all slots of the picture table (no files, no decoding), so that every
// effect can bind its pictures under the recording GL table and a test can tell them apart by name.
#pragma once

#include "shell/Resources.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct TestSlots {
    // Fills every slot; the GL names are 100 (texLoading) to 121 (texBScream5) in load order.
    TestSlots();
    // Frees what the slots still hold, without GL calls.
    ~TestSlots();
    TestSlots(const TestSlots&) = delete;
    TestSlots& operator=(const TestSlots&) = delete;
};

// The GL name TestSlots gave the texture of a slot (valid after a release too).
uint32_t TestName(const TextureSlot& slot);
// The slot's name ("texDirt") for a GL name TestSlots gave, or "" for any other name.
std::string SlotNameOf(uint32_t glName);

// A texture with a chosen GL name in each of a few slots, for the tests of one scene; what the
// slots still hold is freed at the end, without GL calls.
struct SlotName {
    TextureSlot* slot;
    uint32_t glName;
};
struct NamedTextures {
    explicit NamedTextures(std::initializer_list<SlotName> slots);
    ~NamedTextures();
    NamedTextures(const NamedTextures&) = delete;
    NamedTextures& operator=(const NamedTextures&) = delete;
    std::vector<SlotName> slots;
};
