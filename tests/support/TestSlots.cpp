/*
 * Fills picture slots with bare textures whose GL names count up in table order, so a name and a
 * table position can be worked out from each other. The destructors also accept slots a test has
 * already emptied, as deleting null does nothing.
 */
#include "support/TestSlots.h"

#include "effects/Pictures.h"
#include "engine/ImageTexture.h"

namespace {

constexpr uint32_t firstName = 100;

} // namespace

TestSlots::TestSlots() {
    uint32_t name = firstName;
    for (const PictureFile& s : pictureFiles) {
        auto* texture = new ImageTexture;
        texture->components = 3;
        texture->width = texture->height = 4;
        texture->glName = name++;
        *s.slot = texture;
    }
}

TestSlots::~TestSlots() {
    for (const PictureFile& s : pictureFiles) {
        delete *s.slot;
        *s.slot = nullptr;
    }
}

// Compares slot addresses, not contents, so an emptied slot still has its name; 0 means the slot
// is not in the table.
uint32_t TestName(const TextureSlot& slot) {
    uint32_t name = firstName;
    for (const PictureFile& s : pictureFiles) {
        if (s.slot == &slot)
            return name;
        ++name;
    }
    return 0;
}

std::string SlotNameOf(uint32_t glName) {
    if (glName < firstName || glName >= firstName + pictureCount)
        return "";
    return pictureFiles[glName - firstName].slotName;
}

NamedTextures::NamedTextures(std::initializer_list<SlotName> named) : slots(named) {
    for (const SlotName& s : slots) {
        *s.slot = new ImageTexture;
        (*s.slot)->glName = s.glName;
    }
}

NamedTextures::~NamedTextures() {
    for (const SlotName& s : slots) {
        delete *s.slot;
        *s.slot = nullptr;
    }
}
