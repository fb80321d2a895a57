/*
 * Applies each dialog message to the settings and works on any DialogControls, whichever toolkit
 * is behind it. msgInitDialog copies the settings into the controls; after that a check box
 * command flips its setting without reading the control, so msgInitDialog has to come first, and
 * just once, as it also appends the resolutions. Go stores the chosen resolution and closes the
 * dialog, while Quit closes it and ends the program.
 */
#include "dialog/ConfigDialogProc.h"

#include "dialog/Settings.h"
#include "engine/Fatal.h"

#include <cctype>

// The position is the combo box index: InitDialog adds the texts in this order and Go looks the
// size up by it.
const ResolutionChoice resolutionChoices[4] = {
    {"640 x 480", 640, 480},
    {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
    {"1280 x 960", 1280, 960},
};

ProgramEnd endProgram = EndProgram;

namespace {

void InitDialog(DialogControls& dialog) {
    if (fullscreen)
        dialog.SetCheck(idFullscreen, true);
    if (colorDepth == 32)
        dialog.SetCheck(idTrueColor, true);
    if (musicEnabled)
        dialog.SetCheck(idMusic, true);
    if (dimFlashes)
        dialog.SetCheck(idDimFlashes, true);
    for (const ResolutionChoice& choice : resolutionChoices)
        dialog.AddComboString(idResolution, choice.text);
    dialog.SelectComboString(idResolution, 0, "800");
}

// The resolution is read only here, so the combo box's own notifications never matter.
void Go(DialogControls& dialog) {
    const int32_t index = dialog.ComboSelection(idResolution);
    // With nothing selected the index is -1 and the screen size stays as it was.
    if (index >= 0 && index < 4) {
        screenWidth = resolutionChoices[index].width;
        screenHeight = resolutionChoices[index].height;
    }
    dialog.EndDialog(0);
}

void Quit(DialogControls& dialog) {
    // The dialog goes first, since endProgram may not return.
    dialog.EndDialog(0);
    endProgram(0);
}

// The whole wParam counts: only plain clicks (notification 0) of the buttons act.
void Command(DialogControls& dialog, uintptr_t wParam) {
    switch (wParam) {
    case idFullscreen:
        fullscreen = !fullscreen;
        break;
    case idTrueColor:
        // Any depth other than 32 shows as unchecked, so a click on it gives 32.
        colorDepth = colorDepth == 32 ? 16 : 32;
        break;
    case idMusic:
        musicEnabled = !musicEnabled;
        break;
    case idDimFlashes:
        dimFlashes = !dimFlashes;
        break;
    case idGo:
        Go(dialog);
        break;
    case idCancel:
        Quit(dialog);
        break;
    default:
        break;
    }
}

bool StartsWith(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        const auto a = static_cast<unsigned char>(text[i]);
        // std::tolower is undefined for negative values, which a plain char can hold.
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

} // namespace

bool ConfigDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    switch (message) {
    case msgInitDialog:
        InitDialog(dialog);
        break;
    case msgCommand:
        Command(dialog, wParam);
        break;
    case msgClose:
        Quit(dialog);
        break;
    default:
        break;
    }
    return false;
}

int32_t FindComboPrefix(const std::vector<std::string>& items, int32_t startAfter,
                        const char* prefix) {
    const auto count = static_cast<int32_t>(items.size());
    if (count == 0)
        return -1;
    // The item at startAfter is tried last. With 4 items, 0 starts at 1, 3 wraps to 0, and an
    // index out of range such as -1 starts at 0.
    const int32_t first = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t i = (first + n) % count;
        if (StartsWith(items[i], prefix))
            return i;
    }
    return -1;
}
