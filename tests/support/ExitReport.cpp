/*
 * Holds one pending report, which an exit handler registered on first use calls and prints.
 */
#include "support/ExitReport.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The function object is never deleted, so it still exists when the exit handler runs among static
// destructors.
std::function<std::string()>& PendingReport() {
    static auto* report = new std::function<std::string()>;
    return *report;
}

void PrintReport() {
    if (PendingReport())
        std::fprintf(stderr, "%s\n", PendingReport()().c_str());
}

} // namespace

void ReportAtExit(std::function<std::string()> report) {
    static const bool registered = std::atexit(PrintReport) == 0;
    (void)registered;
    PendingReport() = std::move(report);
}
