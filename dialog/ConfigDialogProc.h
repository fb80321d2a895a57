// The configuration dialog's behaviour, apart from any toolkit: what each message does to the
// six settings and to the dialog's controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The dialog messages the procedure knows, with their platform values (named apart from the
// platform header's own macros for them).
constexpr uint32_t msgClose = 0x0010;
constexpr uint32_t msgInitDialog = 0x0110;
constexpr uint32_t msgCommand = 0x0111;

// Control ids of the dialog template.
constexpr int32_t idResolution = 50;
constexpr int32_t idFullscreen = 71;
constexpr int32_t idTrueColor = 72;
constexpr int32_t idMusic = 73;
constexpr int32_t idDimFlashes = 74;
constexpr int32_t idCancel = 98;
constexpr int32_t idGo = 99;
// What a toolkit sends for Escape; the dialog has no control with it.
constexpr int32_t idPlatformCancel = 2;

// The messages the procedure sends to the dialog's controls.
struct DialogControls {
    virtual ~DialogControls() = default;
    virtual void SetCheck(int32_t id, bool checked) = 0;
    virtual void AddComboString(int32_t id, const char* text) = 0;
    // Selects the first item after `startAfter` (wrapping round) whose text begins with
    // `prefix`, ignoring case; returns its index, or -1 with the selection left as it was.
    virtual int32_t SelectComboString(int32_t id, int32_t startAfter, const char* prefix) = 0;
    // The selected item's index, or -1 when nothing is selected.
    virtual int32_t ComboSelection(int32_t id) = 0;
    virtual void EndDialog(int32_t result) = 0;
};

struct ResolutionChoice {
    const char* text;
    int32_t width;
    int32_t height;
};
extern const ResolutionChoice resolutionChoices[4];

// Ends the program after Cancel or close; tests put a recorder here.
using ProgramEnd = void (*)(int32_t code);
extern ProgramEnd endProgram;

// The dialog procedure: always false, so the toolkit's default handling follows.
bool ConfigDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The search behind SelectComboString, for the controls that keep their items as strings.
int32_t FindComboPrefix(const std::vector<std::string>& items, int32_t startAfter,
                        const char* prefix);
