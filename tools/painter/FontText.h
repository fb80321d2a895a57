// Text set with FreeType from the fonts of the fonts-dejavu-core package.
#pragma once

#include "Canvas.h"

#include <string>

enum class Face { Sans, SansBold, Serif, SerifBold, Mono };

struct TextBox {
    float width = 0;  // advance width in pixels
    float ascent = 0; // above the baseline
    float descent = 0;
};

// Size is the pixel height of the em; tracking adds pixels between letters.
TextBox MeasureText(Face face, float size, const std::string& text, float tracking = 0);
// Draws UTF-8 text with its baseline starting at (x, y), into the mask (max with what is there).
// Returns false when the font cannot be loaded.
bool MaskText(Mask& mask, Face face, float size, const std::string& text, float x, float y,
              float tracking = 0);
// Centred horizontally on cx.
bool MaskTextCentred(Mask& mask, Face face, float size, const std::string& text, float cx,
                     float baseline, float tracking = 0);
