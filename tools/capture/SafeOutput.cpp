#include "capture/SafeOutput.h"

#include "platform/DataPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TemporaryBeside(const std::string& target) {
    const fs::path path(target);
    std::string name = ".";
    name += path.filename().string();
    name += ".partial-";
    name += std::to_string(static_cast<long>(getpid()));
    return (path.parent_path() / name).string();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa = {}, sb = {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::vector<std::string> ProgramInputs() {
    std::vector<std::string> inputs = {"/proc/self/exe"};
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(DataPath("velmorath.mp3")).parent_path(), ec))
        inputs.push_back(entry.path().string());
    return inputs;
}

std::string OutputProblem(const std::string& target, const std::vector<std::string>& inputs,
                          bool folderMade) {
    for (const std::string& input : inputs)
        if (SameFile(target, input))
            return target + " is one of the program's inputs (" + input + ")";
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return target + " is a folder";
    const fs::path parent = fs::path(target).parent_path();
    if (!folderMade && !parent.empty() && !fs::is_directory(parent, ec))
        return "no folder " + parent.string() + " for " + target;
    return {};
}

bool Publish(const std::string& temporary, const std::string& target, std::string& error) {
    if (std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    error = "cannot replace " + target + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
}
