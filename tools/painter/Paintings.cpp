#include "Paintings.h"

// Sizes: the big pictures (full-screen drawings, tiles, cards, the large dirt) at 512, the
// small sprites and overlays at 256. Levels and value bits: a file that keeps the picture at
// about 42 dB PSNR or better, where the decoder's smoothing leaves no visible blocks (the
// painter refuses anything under 36 dB).
const Painting kPaintings[22] = {
    {"loading", 512, 5, 7, PaintLoading},
    {"dirt", 256, 3, 5, PaintDirt},
    {"dirt2", 256, 4, 5, PaintDirt2},
    {"dirt3", 512, 5, 6, PaintDirt3},
    {"dirt4", 512, 5, 6, PaintDirt4},
    {"dirt5", 512, 4, 6, PaintDirt5},
    {"flare", 256, 5, 6, PaintFlare},
    {"p1", 512, 3, 8, PaintP1},
    {"p2", 512, 5, 6, PaintP2},
    {"p3", 512, 4, 6, PaintP3},
    {"alogo", 512, 3, 6, PaintLogo},
    {"aleft", 512, 3, 7, PaintLeft},
    {"aright", 512, 3, 7, PaintRight},
    {"bneedles1", 512, 5, 6, PaintNeedles1},
    {"bneedles4", 512, 5, 6, PaintNeedles4},
    {"bhand1", 512, 5, 6, PaintHand1},
    {"bhand4", 512, 5, 6, PaintHand4},
    {"bCry1", 512, 5, 6, PaintCry1},
    {"bCry4", 512, 5, 6, PaintCry4},
    {"bScream1", 512, 5, 6, PaintScream1},
    {"bScream4", 512, 5, 6, PaintScream4},
    {"bScream5", 512, 5, 6, PaintScream5},
};
