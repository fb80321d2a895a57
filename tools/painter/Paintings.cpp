#include "Paintings.h"

// Sizes: the big pictures (full-screen drawings, tiles, cards, the large dirt) at 512, the
// small sprites and overlays at 256. Levels and value bits: a file that keeps the picture at
// about 42 dB PSNR or better, where the decoder's smoothing leaves no visible blocks (the
// painter refuses anything under 36 dB).
constexpr Painting kPaintings[kPictureCount] = {
    {PictureId::loading, 512, 5, 7, PaintLoading},
    {PictureId::dirt, 256, 3, 5, PaintDirt},
    {PictureId::dirt2, 256, 4, 5, PaintDirt2},
    {PictureId::dirt3, 512, 5, 6, PaintDirt3},
    {PictureId::dirt4, 512, 5, 6, PaintDirt4},
    {PictureId::dirt5, 512, 4, 6, PaintDirt5},
    {PictureId::flare, 256, 5, 6, PaintFlare},
    {PictureId::p1, 512, 3, 8, PaintP1},
    {PictureId::p2, 512, 5, 6, PaintP2},
    {PictureId::p3, 512, 4, 6, PaintP3},
    {PictureId::alogo, 512, 3, 6, PaintLogo},
    {PictureId::aleft, 512, 3, 7, PaintLeft},
    {PictureId::aright, 512, 3, 7, PaintRight},
    {PictureId::bneedles1, 512, 5, 6, PaintNeedles1},
    {PictureId::bneedles4, 512, 5, 6, PaintNeedles4},
    {PictureId::bhand1, 512, 5, 6, PaintHand1},
    {PictureId::bhand4, 512, 5, 6, PaintHand4},
    {PictureId::bCry1, 512, 5, 6, PaintCry1},
    {PictureId::bCry4, 512, 5, 6, PaintCry4},
    {PictureId::bScream1, 512, 5, 6, PaintScream1},
    {PictureId::bScream4, 512, 5, 6, PaintScream4},
    {PictureId::bScream5, 512, 5, 6, PaintScream5},
};

namespace {

constexpr bool InTableOrder() {
    for (int i = 0; i < kPictureCount; ++i)
        if (static_cast<int>(kPaintings[i].picture) != i)
            return false;
    return true;
}
static_assert(InTableOrder(), "one painting per picture, in the picture table's order");

} // namespace
