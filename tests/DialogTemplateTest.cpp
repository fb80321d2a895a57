/*
 * Checks that the built-in configuration dialog parses to the expected frame and controls, that a
 * malformed line is refused with its number, and that dialog units turn into the right pixels for
 * a font. The first two tests get their dialog from BuiltIn, which parses the built-in text anew
 * for each; the other two feed their own input to the parser and the unit functions.
 */
#include "dialog/DialogTemplate.h"

#include <gtest/gtest.h>

namespace {

// A parse failure is reported with EXPECT because ASSERT needs a function returning void. The
// calling test then goes on with whatever the parser had filled in.
DialogTemplate BuiltIn() {
    DialogTemplate dialog;
    std::string error;
    EXPECT_TRUE(ParseDialogTemplate(ConfigDialogTemplateText(), dialog, error)) << error;
    return dialog;
}

TEST(DialogTemplate, BuiltInDialogFrame) {
    const DialogTemplate dialog = BuiltIn();
    EXPECT_EQ(dialog.resourceId, 108);
    EXPECT_EQ(dialog.caption, "Config");
    EXPECT_EQ(dialog.x, 100);
    EXPECT_EQ(dialog.y, 100);
    EXPECT_EQ(dialog.width, 142);
    EXPECT_EQ(dialog.height, 131);
    EXPECT_EQ(dialog.fontPoints, 8);
}

// Template order is the tab order; texts as the user sees them, spaces included.
TEST(DialogTemplate, BuiltInControlsInTabOrder) {
    using K = ControlKind;
    struct Expected {
        K kind;
        const char* text;
        int32_t id, x, y, width, height;
        bool tabStop, group;
    };
    // Positions and sizes are in dialog units, and the rows are tightly stacked: the Performance
    // box ends at 44 + 54 = 98, the last check box takes 100 to 108, and the buttons start at 111.
    const Expected expected[] = {
        {K::DefPushButton, "Go!", 99, 5, 111, 50, 14, true, true},
        {K::PushButton, "Cancel", 98, 85, 111, 50, 14, true, false},
        {K::ComboBox, "", 50, 55, 20, 80, 61, true, false},
        {K::AutoCheckBox, "Fullscreen", 71, 12, 58, 53, 8, true, false},
        {K::AutoCheckBox, "True Color", 72, 12, 70, 53, 8, true, false},
        {K::AutoCheckBox, "Music", 73, 12, 82, 53, 8, true, false},
        // Below the group, above the buttons: the dialog keeps its size.
        {K::AutoCheckBox, "Dim flashing lights", 74, 12, 100, 100, 8, true, false},
        {K::LeftText, "Resolution", -1, 10, 22, 36, 8, false, true},
        {K::GroupBox, "Performance", -1, 4, 44, 130, 54, false, false},
        {K::CentredText, "Brevane Inc. -  Ostrel", -1, 7, 5, 120, 8, false, true},
    };
    const DialogTemplate dialog = BuiltIn();
    // A different count stops the test here, because the loop indexes both lists together and the
    // combo box is later taken as control 2.
    ASSERT_EQ(dialog.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DialogControl& c = dialog.controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.kind, e.kind) << i;
        EXPECT_EQ(c.text, e.text) << i;
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.x, e.x) << i;
        EXPECT_EQ(c.y, e.y) << i;
        EXPECT_EQ(c.width, e.width) << i;
        EXPECT_EQ(c.height, e.height) << i;
        EXPECT_EQ(c.tabStop, e.tabStop) << i;
        EXPECT_EQ(c.group, e.group) << i;
    }
    EXPECT_TRUE(dialog.controls[2].dropDownList);
    EXPECT_TRUE(dialog.controls[2].verticalScroll);
    // Escape's command must reach no control.
    EXPECT_EQ(FindControl(dialog, 2), -1);
}

TEST(DialogTemplate, RejectsBrokenLinesWithTheirNumber) {
    // Each text has a valid frame in its first two lines and one mistake in the third: an unclosed
    // quote, an unknown keyword, a missing height, a letter O inside a number, an unknown trailing
    // word, an unquoted text.
    const char* const broken[] = {
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nPUSHBUTTON \"Go 99 0 0 10 10\n",
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nBUTTON \"Go\" 99 0 0 10 10\n",
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nPUSHBUTTON \"Go\" 99 0 0 10\n",
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nPUSHBUTTON \"Go\" 99 0 0 1O 10\n",
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nPUSHBUTTON \"Go\" 99 0 0 10 10 BOLD\n",
        "DIALOG 1 0 0 10 10\nFONT 8 \"Sans\"\nPUSHBUTTON Go 99 0 0 10 10\n",
    };
    for (const char* text : broken) {
        DialogTemplate dialog;
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(text, dialog, error)) << text;
        // rfind from position 0 is a prefix test: the message must begin with the line number.
        EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
    }
    DialogTemplate dialog;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate("# nothing\n", dialog, error));
}

TEST(DialogTemplate, DialogUnitsScaleWithTheFont) {
    struct Case {
        int32_t alphabetWidth, fontHeight;
        int32_t baseX, baseY;
        int32_t width, height; // of a 142 x 131 dialog
    };
    // The horizontal base is the alphabet width over 52 letters, rounded: 350 / 52 = 6.7 gives 7.
    // Pixels are units x base / 4 across and / 8 down, also rounded: 131 x 13 / 8 = 212.9 gives
    // 213.
    const Case cases[] = {
        {312, 13, 6, 13, 213, 213}, // 52 letters of 6 pixels on average
        {364, 13, 7, 13, 249, 213}, // 248.5 rounds up
        {350, 16, 7, 16, 249, 262},
    };
    for (const Case& c : cases) {
        const DialogBaseUnits base = BaseUnitsFromFont(c.alphabetWidth, c.fontHeight);
        EXPECT_EQ(base.x, c.baseX);
        EXPECT_EQ(base.y, c.baseY);
        EXPECT_EQ(DialogUnitsToPixelsX(142, base), c.width);
        EXPECT_EQ(DialogUnitsToPixelsY(131, base), c.height);
    }
}

} // namespace
