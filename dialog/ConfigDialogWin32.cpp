/*
 * Runs the configuration dialog as a modal Win32 window. DialogBoxParamA passes each message to
 * DialogProc, which wraps the window handle in a fresh Win32Dialog and calls ConfigDialogProc.
 * That code reaches the controls through the DialogControls methods, so nothing is kept here
 * between messages.
 */
#include "dialog/ConfigDialog.h"

#include "dialog/ConfigDialogProc.h"

#include <windows.h>

// The dialog is the program's dialog resource 108; the dialog manager draws it and handles
// keys and clicks, ConfigDialogProc decides what they do.

namespace {

constexpr int configDialogResource = 108;

struct Win32Dialog : DialogControls {
    HWND window;
    explicit Win32Dialog(HWND handle) : window(handle) {}

    void SetCheck(int32_t id, bool checked) override {
        SendDlgItemMessageA(window, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void AddComboString(int32_t id, const char* text) override {
        SendDlgItemMessageA(window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    int32_t SelectComboString(int32_t id, int32_t startAfter, const char* prefix) override {
        // The search begins after startAfter and wraps round, so -1 covers the whole list from the
        // top.
        const LRESULT index =
            SendDlgItemMessageA(window, id, CB_SELECTSTRING, static_cast<WPARAM>(startAfter),
                                reinterpret_cast<LPARAM>(prefix));
        return index == CB_ERR ? -1 : static_cast<int32_t>(index);
    }
    int32_t ComboSelection(int32_t id) override {
        const LRESULT index = SendDlgItemMessageA(window, id, CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? -1 : static_cast<int32_t>(index);
    }
    // Without the :: the name would find this method, not the Win32 function.
    void EndDialog(int32_t result) override { ::EndDialog(window, result); }
};

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Dialog dialog(window);
    return ConfigDialogProc(dialog, message, wParam, lParam) ? TRUE : FALSE;
}

} // namespace

int32_t ShowConfigDialog() {
    const INT_PTR result = DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(configDialogResource), nullptr, DialogProc, 0);
    // -1 is DialogBoxParamA's failure value; other results are dropped and become 0.
    return result == -1 ? -1 : 0;
}
