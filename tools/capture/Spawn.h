// Starting the tools the capture runs (ffmpeg, ffprobe) without a shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts args[0], found on PATH, in a process group of its own (a Ctrl-C reaches this program,
// which ends the child itself), with SIGINT, SIGTERM, SIGHUP and SIGPIPE at their defaults and
// nothing blocked. The child's descriptor childFd (standard input or output) is one end of a new
// pipe; parentFd receives the other; withErrors sends the child's standard error there too, and
// an errorsTo of 0 or more sends it to that descriptor instead. Returns 0, or the errno that
// stopped it.
int SpawnPiped(const std::vector<std::string>& args, int childFd, pid_t& pid, int& parentFd,
               bool withErrors = false, int errorsTo = -1);

// An unnamed file for a child's standard error (errorsTo), read back by PassOnErrors; -1 when
// none could be made.
int ErrorLog();
// Copies what the child wrote to standard error there, all but its last line, which is returned
// for the report's own last line; closes the log.
std::string PassOnErrors(int log);
