// Dialog templates: a small text format for a dialog's controls, laid out in dialog units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ControlKind {
    DefPushButton,
    PushButton,
    ComboBox,
    AutoCheckBox,
    LeftText,
    CentredText,
    GroupBox,
};

struct DialogControl {
    ControlKind kind;
    std::string text;
    int32_t id;
    int32_t x, y, width, height; // dialog units
    bool tabStop;
    bool group;        // starts a group (the first control always does)
    bool dropDownList; // combo box: a list only, no edit field
    bool verticalScroll;
};

struct DialogTemplate {
    int32_t resourceId = 0;
    int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::string caption;
    int32_t fontPoints = 0;
    std::string fontName;
    std::vector<DialogControl> controls; // template order, which is also the tab order
};

// Reads a template; false with a short reason in `error` when a line does not parse.
bool ParseDialogTemplate(const std::string& text, DialogTemplate& result, std::string& error);

// The configuration dialog's template as built into the program.
const std::string& ConfigDialogTemplateText();

// Pixels per dialog unit come from the font: x base is the average character width, y base
// the character height; a unit is a quarter of the one and an eighth of the other.
struct DialogBaseUnits {
    int32_t x;
    int32_t y;
};
// The average width the way dialogs measure it: from the width of the 52 letters.
DialogBaseUnits BaseUnitsFromFont(int32_t alphabetWidth, int32_t fontHeight);
int32_t DialogUnitsToPixelsX(int32_t units, DialogBaseUnits base);
int32_t DialogUnitsToPixelsY(int32_t units, DialogBaseUnits base);

// Index of the control with this id, or -1.
int32_t FindControl(const DialogTemplate& dialog, int32_t id);
