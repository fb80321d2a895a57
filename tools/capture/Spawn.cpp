/*
 * Starts a child with one end of a pipe as its standard input or output, and can keep its standard
 * error for afterwards. ErrorLog's descriptor goes into SpawnPiped as errorsTo; once the child has
 * ended, PassOnErrors reads it back and closes it. Waiting for the pid and closing parentFd are
 * left to the caller.
 */
#include "capture/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/mman.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

int SpawnPiped(const std::vector<std::string>& args, int childFd, pid_t& pid, int& parentFd,
               bool withErrors, int errorsTo) {
    int fds[2];
    if (pipe(fds) != 0)
        return errno;
    // fds[0] reads, fds[1] writes: the child reads its standard input, writes its output.
    const int childEnd = childFd == STDIN_FILENO ? fds[0] : fds[1];
    const int parentEnd = childFd == STDIN_FILENO ? fds[1] : fds[0];
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, childFd);
    if (errorsTo >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorsTo, STDERR_FILENO);
    else if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, childEnd, STDERR_FILENO);
    // A child that held the write end of its own standard input would never see it end.
    posix_spawn_file_actions_addclose(&actions, parentEnd);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // exec resets caught signals by itself but leaves ignored ones ignored, hence the explicit
    // defaults.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETSIGMASK);
    const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy is open, a parent reading the child's output gets no end of file, and one
    // writing to a dead child gets no EPIPE.
    close(childEnd);
    if (spawned != 0) {
        close(parentEnd);
        pid = -1;
        return spawned;
    }
    parentFd = parentEnd;
    return 0;
}

int ErrorLog() {
    return memfd_create("ffmpeg-errors", MFD_CLOEXEC);
}

// Copies what ffmpeg wrote to standard error there, all but its last line, which is returned
// for the report's own last line; closes the log.
std::string PassOnErrors(int log) {
    if (log < 0)
        return "";
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // The child's duplicate shares this descriptor's offset, which its writes left at the end.
    lseek(log, 0, SEEK_SET);
    while ((got = read(log, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    close(log);
    // Without this the last line would be empty: "a\nb\n" passes on "a\n" and returns "b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t lastLine = text.find_last_of("\r\n");
    const std::string last = lastLine == std::string::npos ? text : text.substr(lastLine + 1);
    if (lastLine != std::string::npos) {
        const std::string before = text.substr(0, lastLine + 1);
        std::fwrite(before.data(), 1, before.size(), stderr);
    }
    return last;
}
