/*
 * Renders UTF-8 text as anti-aliased coverage in a mask, or only measures it, through FreeType.
 * Both jobs fetch a cached face from Load and run the same Layout walk, so measured and drawn text
 * follow the same kerning and tracking. Layout hands each rendered glyph to a callback, which is
 * empty when measuring and copies pixels when drawing. The library handle, the faces and the size
 * and transform set on them are shared state without a lock, so calls must not overlap.
 */
#include "FontText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

FT_Library library = nullptr;
std::map<Face, FT_Face> faces;

const char* FileName(Face face) {
    switch (face) {
    case Face::Sans:
        return "DejaVuSans.ttf";
    case Face::SansBold:
        return "DejaVuSans-Bold.ttf";
    case Face::Serif:
        return "DejaVuSerif.ttf";
    case Face::SerifBold:
        return "DejaVuSerif-Bold.ttf";
    case Face::Mono:
        return "DejaVuSansMono.ttf";
    }
    return "DejaVuSans.ttf";
}

FT_Face Load(Face face) {
    auto found = faces.find(face);
    if (found != faces.end()) {
        return found->second;
    }
    // The library is started by the first font request and then kept, since the cached faces
    // depend on it.
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    std::string path = std::string(kFontDir) + FileName(face);
    FT_Face loaded = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &loaded) != 0) {
        std::fprintf(stderr, "cannot load font %s\n", path.c_str());
        return nullptr;
    }
    // Only successful loads are cached, so a missing font is tried and reported again at each
    // request.
    faces[face] = loaded;
    return loaded;
}

// Code points of a UTF-8 string (the texts here are plain, so no validation beyond that).
std::vector<uint32_t> Decode(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits. For C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives E9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // The size check makes a sequence cut off at the end of the string yield a partial code
        // point instead of reading past it.
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Lays the text out, calling draw(glyph slot, pen x) for each glyph when given.
template <typename Draw>
TextBox Layout(FT_Face face, float size, const std::string& text, float tracking, float startPen,
               Draw draw) {
    TextBox box;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel, so 24 pixels becomes
    // 1536.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
    box.ascent = face->size->metrics.ascender / 64.0f;
    // FreeType's descender is normally negative below the baseline; the sign is flipped to give a
    // positive depth.
    box.descent = -face->size->metrics.descender / 64.0f;
    float pen = startPen;
    FT_UInt previous = 0;
    std::vector<uint32_t> codes = Decode(text);
    for (size_t i = 0; i < codes.size(); ++i) {
        FT_UInt index = FT_Get_Char_Index(face, codes[i]);
        // Index 0 is the missing glyph, and previous also starts at 0, so neither the first glyph
        // nor a missing one is kerned.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kern);
            pen += kern.x / 64.0f;
        }
        // Sub-pixel placement: shift the outline by the fractional pen position.
        FT_Vector shift{static_cast<FT_Pos>((pen - std::floor(pen)) * 64.0f), 0};
        // This must precede the load, which applies the shift while rendering. At pen 10.25 the
        // outline moves by 16/64 and the callback receives 10.
        FT_Set_Transform(face, nullptr, &shift);
        // Hinting would snap outlines to the grid and defeat the fractional shift. A glyph that
        // fails to load leaves pen and previous untouched.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) {
            continue;
        }
        draw(face->glyph, std::floor(pen));
        // Tracking is left out after the last code point, so six letters get five gaps and centred
        // text isn't pushed sideways.
        pen += face->glyph->advance.x / 64.0f + (i + 1 < codes.size() ? tracking : 0.0f);
        previous = index;
    }
    // The face stays in the cache, so the last glyph's shift must not linger on it.
    FT_Set_Transform(face, nullptr, nullptr);
    box.width = pen - startPen;
    return box;
}

} // namespace

TextBox MeasureText(Face face, float size, const std::string& text, float tracking) {
    FT_Face loaded = Load(face);
    if (loaded == nullptr) {
        return {};
    }
    return Layout(loaded, size, text, tracking, 0.0f, [](FT_GlyphSlot, float) {});
}

bool MaskText(Mask& mask, Face face, float size, const std::string& text, float x, float y,
              float tracking) {
    FT_Face loaded = Load(face);
    if (loaded == nullptr) {
        return false;
    }
    // The whole part of x goes into originX and the fraction into the starting pen, so horizontal
    // placement stays sub-pixel. The baseline is rounded to a whole row.
    int originX = static_cast<int>(std::floor(x));
    int originY = static_cast<int>(std::lround(y));
    Layout(loaded, size, text, tracking, x - originX, [&](FT_GlyphSlot slot, float pen) {
        const FT_Bitmap& bitmap = slot->bitmap;
        int left = originX + static_cast<int>(pen) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while mask rows count downwards, hence the
        // subtraction.
        int top = originY - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int px = left + static_cast<int>(col), py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) {
                    continue;
                }
                // Rows are stepped by pitch, which can be larger than the visible width.
                float v = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
                float& m = mask.At(px, py);
                m = std::max(m, v);
            }
        }
    });
    return true;
}

bool MaskTextCentred(Mask& mask, Face face, float size, const std::string& text, float cx,
                     float baseline, float tracking) {
    // Measuring needs the same size and tracking as drawing, or the text would sit off centre. If
    // the font can't be loaded the width is 0 and MaskText returns false.
    TextBox box = MeasureText(face, size, text, tracking);
    return MaskText(mask, face, size, text, cx - box.width * 0.5f, baseline, tracking);
}
