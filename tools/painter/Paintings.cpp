#include "Paintings.h"

// Sizes: the big pictures (full-screen drawings, tiles, cards) at 512, the small sprites and
// overlays at 256. Levels and value bits keep every picture at 36 dB PSNR or better.
const Painting kPaintings[22] = {
    {"loading", 512, 5, 8, PaintLoading},
    {"dirt", 256, 4, 8, PaintDirt},
    {"dirt2", 256, 4, 8, PaintDirt2},
    {"dirt3", 512, 5, 8, PaintDirt3},
    {"dirt4", 512, 5, 8, PaintDirt4},
    {"dirt5", 512, 5, 8, PaintDirt5},
    {"flare", 256, 4, 8, PaintFlare},
    {"p1", 512, 5, 8, PaintP1},
    {"p2", 512, 5, 8, PaintP2},
    {"p3", 512, 5, 8, PaintP3},
    {"alogo", 512, 5, 8, PaintLogo},
    {"aleft", 512, 5, 8, PaintLeft},
    {"aright", 512, 5, 8, PaintRight},
    {"bneedles1", 512, 5, 8, PaintNeedles1},
    {"bneedles4", 512, 5, 8, PaintNeedles4},
    {"bhand1", 512, 5, 8, PaintHand1},
    {"bhand4", 512, 5, 8, PaintHand4},
    {"bCry1", 512, 5, 8, PaintCry1},
    {"bCry4", 512, 5, 8, PaintCry4},
    {"bScream1", 512, 5, 8, PaintScream1},
    {"bScream4", 512, 5, 8, PaintScream4},
    {"bScream5", 512, 5, 8, PaintScream5},
};
