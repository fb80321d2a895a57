#include "Paintings.h"

// Sizes: the big pictures (full-screen drawings, tiles, cards, the large dirt) at 512, the
// small sprites and overlays at 256. Levels and value bits: the smallest file that keeps the
// picture at 38 dB PSNR or better, a margin over the 36 dB the painter insists on.
const Painting kPaintings[22] = {
    {"loading", 512, 5, 5, PaintLoading},
    {"dirt", 256, 3, 4, PaintDirt},
    {"dirt2", 256, 3, 4, PaintDirt2},
    {"dirt3", 512, 4, 5, PaintDirt3},
    {"dirt4", 512, 5, 5, PaintDirt4},
    {"dirt5", 512, 3, 4, PaintDirt5},
    {"flare", 256, 3, 4, PaintFlare},
    {"p1", 512, 5, 7, PaintP1},
    {"p2", 512, 5, 5, PaintP2},
    {"p3", 512, 5, 5, PaintP3},
    {"alogo", 512, 5, 6, PaintLogo},
    {"aleft", 512, 5, 7, PaintLeft},
    {"aright", 512, 5, 6, PaintRight},
    {"bneedles1", 512, 4, 5, PaintNeedles1},
    {"bneedles4", 512, 4, 5, PaintNeedles4},
    {"bhand1", 512, 5, 4, PaintHand1},
    {"bhand4", 512, 5, 4, PaintHand4},
    {"bCry1", 512, 5, 5, PaintCry1},
    {"bCry4", 512, 5, 5, PaintCry4},
    {"bScream1", 512, 4, 4, PaintScream1},
    {"bScream4", 512, 5, 5, PaintScream4},
    {"bScream5", 512, 5, 5, PaintScream5},
};
