#include "shell/ProgramFolder.h"

#include <windows.h>

#include <string>

// Explorer starts a program in its own folder; a shortcut or a console may not.
void EnterProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return;
    SetCurrentDirectoryW(path.substr(0, slash).c_str());
}
