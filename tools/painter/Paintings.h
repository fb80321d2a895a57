// The pictures of the presentation, each painted from code at its texture size.
#pragma once

#include "Canvas.h"

// The presentation's picture table: which files there are, in load order.
enum class PictureId {
#define PICTURE(name, slot, mipmapped) name,
#include "effects/PictureTable.h"
#undef PICTURE
    Count
};

inline constexpr const char* kPictureNames[] = {
#define PICTURE(name, slot, mipmapped) #name,
#include "effects/PictureTable.h"
#undef PICTURE
};

constexpr int kPictureCount = static_cast<int>(PictureId::Count);

struct Painting {
    PictureId picture;
    int size;      // square side: 256 or 512
    int levels;    // wavelet levels L for the encoder
    int valueBits; // value width B for the encoder
    Canvas (*paint)(int size);
    // File name without ".zrk", exactly as the presentation loads it.
    const char* Name() const { return kPictureNames[static_cast<int>(picture)]; }
};

// One per picture, in the table's order.
extern const Painting kPaintings[kPictureCount];

// Film dirt and the flare (PaintDirt.cpp).
Canvas PaintDirt(int size);
Canvas PaintDirt2(int size);
Canvas PaintDirt3(int size);
Canvas PaintDirt4(int size);
Canvas PaintDirt5(int size);
Canvas PaintFlare(int size);

// Cards with words (PaintCards.cpp).
Canvas PaintLoading(int size);
Canvas PaintLogo(int size);
Canvas PaintLeft(int size);
Canvas PaintRight(int size);

// The tiled pictures (PaintStrips.cpp): each half a tall strip of its own.
Canvas PaintP1(int size);
Canvas PaintP2(int size);
Canvas PaintP3(int size);

// Line drawings in states (PaintDrawings.cpp).
Canvas PaintNeedles1(int size);
Canvas PaintNeedles4(int size);
Canvas PaintHand1(int size);
Canvas PaintHand4(int size);
Canvas PaintCry1(int size);
Canvas PaintCry4(int size);
Canvas PaintScream1(int size);
Canvas PaintScream4(int size);
Canvas PaintScream5(int size);
