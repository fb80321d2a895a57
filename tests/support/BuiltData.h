// The data/ the build generated (this build's, or the one the build names for the tests), and
// working from the folder that holds it, as the program does.
#pragma once

#include <filesystem>
#include <string>

inline std::string BuiltDataFolder() {
    return OSTREL_BUILD_DIR;
}

inline bool HaveBuiltData() {
    return std::filesystem::exists(BuiltDataFolder() + "/data/bScream5.zrk");
}

// The program reads data/ from the current folder: this one for the object's lifetime.
struct InDataFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    InDataFolder() { std::filesystem::current_path(BuiltDataFolder()); }
    ~InDataFolder() { std::filesystem::current_path(previous); }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;
};
