/*
 * Lets an output be written under a hidden name in its target's folder and renamed onto the target
 * once complete. That name is what ties the functions together: TemporaryBeside builds it from
 * target, host and pid, and RunOf takes host and pid back out for RemoveStaleTemporaries, so the
 * two must change together. OutputProblem and CanWriteBeside are checks to make before the
 * writing, and Publish ends it.
 */
#include "capture/SafeOutput.h"

#include "platform/DataPath.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const partialMark = ".partial-";

std::string HostName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "host";
    std::string name(host, strnlen(host, 32));
    // A '/' would split the file name into a path; with '-' gone too, the one dash left in a run
    // is that before the pid.
    for (char& c : name)
        if (c == '/' || c == '-')
            c = '_';
    return name;
}

// The run a temporary name belongs to: its host and pid after the last ".partial-", the
// join's list (".list") included; false for any other name.
bool RunOf(const std::string& name, std::string& host, long& pid) {
    const size_t mark = name.rfind(partialMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos)
        return false;
    std::string run = name.substr(mark + std::strlen(partialMark));
    // .a.mp4.partial-build_01-4242.list leaves build_01-4242 here, which then gives host build_01
    // and pid 4242.
    if (run.size() > 5 && run.compare(run.size() - 5, 5, ".list") == 0)
        run.resize(run.size() - 5);
    const size_t dash = run.rfind('-');
    if (dash == std::string::npos || dash + 1 == run.size())
        return false;
    char* end = nullptr;
    pid = std::strtol(run.c_str() + dash + 1, &end, 10);
    host = run.substr(0, dash);
    // kill() takes zero and negative pids for process groups, so they are no match. host and pid
    // may have been set even when this is false.
    return *end == '\0' && pid > 0;
}

} // namespace

std::string TemporaryBeside(const std::string& target) {
    const fs::path path(target);
    std::string name = ".";
    name += path.filename().string();
    name += partialMark;
    name += HostName() + "-" + std::to_string(static_cast<long>(getpid()));
    return (path.parent_path() / name).string();
}

void RemoveStaleTemporaries(const std::string& target) {
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty())
        folder = ".";
    const std::string here = HostName();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::string host;
        long pid = 0;
        // A pid means something only on its own host, so the files of other hosts in a shared
        // folder stay.
        if (!RunOf(entry.path().filename().string(), host, pid) || host != here ||
            !entry.is_regular_file(ec))
            continue;
        // EPERM means it runs under another user: alive.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && fs::remove(entry.path(), ec))
            std::fprintf(stderr, "removed %s, left by a run that is gone\n",
                         entry.path().string().c_str());
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa = {}, sb = {};
    // False when stat fails on either path, so a target not yet made equals no input. Links are
    // followed, so a link to an input is caught.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::vector<std::string> ProgramInputs() {
    std::vector<std::string> inputs = {"/proc/self/exe"};
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (const char* player : {"ostrel", "ostrel.exe"})
            inputs.push_back((self.parent_path() / player).string());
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
    // Renaming onto a device, a FIFO or a socket would replace it; a link is followed to see.
    struct stat st = {};
    if (stat(target.c_str(), &st) == 0) {
        const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISCHR(st.st_mode)  ? "a character device"
                           : S_ISBLK(st.st_mode)  ? "a block device"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                           : S_ISREG(st.st_mode)  ? nullptr
                                                  : "not a regular file";
        if (kind) {
            struct stat link = {};
            const bool linked = lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            return target + " is " + (linked ? "a link to " : "") + kind + ", not a regular file";
        }
    } else if (errno != ENOENT) {
        // Reached for errors such as a loop of links; ENOENT, which a link to a missing file gives
        // too, passes as a target yet to be made.
        struct stat link = {};
        if (lstat(target.c_str(), &link) == 0)
            return target + " is a link that cannot be followed (" + std::strerror(errno) + ")";
    }
    const fs::path parent = fs::path(target).parent_path();
    std::error_code ec;
    if (!folderMade && !parent.empty() && !fs::is_directory(parent, ec))
        return "no folder " + parent.string() + " for " + target;
    return {};
}

bool CanWriteBeside(const std::string& target, std::string& error) {
    const std::string temporary = TemporaryBeside(target);
    // O_EXCL fails on an existing file instead of opening it, so this has to come before the run's
    // own temporary file is made.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        error =
            "cannot write " + target + ": cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    std::remove(temporary.c_str());
    return true;
}

bool Publish(const std::string& temporary, const std::string& target, std::string& error) {
    // Both names are in one folder, so the rename swaps the file in one step: a reader finds the
    // old or the new one, and a failure leaves the old.
    if (std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    error = "cannot replace " + target + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
}
