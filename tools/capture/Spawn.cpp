#include "capture/Spawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

int SpawnPiped(const std::vector<std::string>& args, int childFd, pid_t& pid, int& parentFd,
               bool withErrors) {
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
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, childEnd, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, parentEnd);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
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
    close(childEnd);
    if (spawned != 0) {
        close(parentEnd);
        pid = -1;
        return spawned;
    }
    parentFd = parentEnd;
    return 0;
}
