// Death tests: what the dying child had done, written to standard error as it exits, where the
// parent's pattern can see it.
#pragma once

#include <functional>
#include <string>

// Registers a report to print once the process exits through exit(); the last one given wins.
void ReportAtExit(std::function<std::string()> report);
