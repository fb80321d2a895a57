#include "support/TestSlots.h"

#include "engine/ImageTexture.h"

namespace {

struct NamedSlot {
    TextureSlot* slot;
    const char* name;
};

const NamedSlot allSlots[] = {
    {&texLoading, "texLoading"},
    {&texDirt, "texDirt"},
    {&texDirt2, "texDirt2"},
    {&texDirt3, "texDirt3"},
    {&texDirt4, "texDirt4"},
    {&texDirt5, "texDirt5"},
    {&texFlare, "texFlare"},
    {&texP1, "texP1"},
    {&texP2, "texP2"},
    {&texP3, "texP3"},
    {&texAlogo, "texAlogo"},
    {&texAleft, "texAleft"},
    {&texAright, "texAright"},
    {&texBneedles1, "texBneedles1"},
    {&texBneedles4, "texBneedles4"},
    {&texBhand1, "texBhand1"},
    {&texBhand4, "texBhand4"},
    {&texBCry1, "texBCry1"},
    {&texBCry4, "texBCry4"},
    {&texBScream1, "texBScream1"},
    {&texBScream4, "texBScream4"},
    {&texBScream5, "texBScream5"},
};

constexpr uint32_t firstName = 100;

} // namespace

TestSlots::TestSlots() {
    uint32_t name = firstName;
    for (const NamedSlot& s : allSlots) {
        auto* texture = new ImageTexture;
        texture->components = 3;
        texture->width = texture->height = 4;
        texture->glName = name++;
        *s.slot = texture;
    }
}

TestSlots::~TestSlots() {
    for (const NamedSlot& s : allSlots) {
        delete *s.slot;
        *s.slot = nullptr;
    }
}

uint32_t TestName(const TextureSlot& slot) {
    uint32_t name = firstName;
    for (const NamedSlot& s : allSlots) {
        if (s.slot == &slot)
            return name;
        ++name;
    }
    return 0;
}

std::string SlotNameOf(uint32_t glName) {
    if (glName < firstName || glName >= firstName + std::size(allSlots))
        return "";
    return allSlots[glName - firstName].name;
}
