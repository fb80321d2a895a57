// The picture table as records: the file each texture slot is loaded from.
#pragma once

#include "effects/SceneState.h"
#include "platform/DataPath.h"

#include <cstddef>
#include <string>

struct PictureFile {
    const char* name;     // data/NAME.zrk
    const char* slotName; // "texDirt"
    TextureSlot* slot;
    bool mipmapped;
};

inline constexpr PictureFile pictureFiles[] = {
#define PICTURE(name, slot, mipmapped) {#name, #slot, &slot, mipmapped},
#include "effects/PictureTable.h"
#undef PICTURE
};

inline constexpr std::size_t pictureCount = std::size(pictureFiles);

// The loading sequence shows the first picture while it decodes the others.
static_assert(pictureFiles[0].slot == &texLoading);

// The file's path from the program's folder.
inline std::string PicturePath(const PictureFile& picture) {
    return DataPath((std::string(picture.name) + ".zrk").c_str());
}
