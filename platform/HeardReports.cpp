/*
 * Keeps a short list of reports in place: taking one squeezes out the expired before appending it,
 * and reading extrapolates each survivor.
 */
#include "platform/HeardReports.h"

#include <algorithm>

void TakeReport(HeardReports& kept, HeardReport report) {
    int32_t keep = 0;
    for (int32_t i = 0; i < kept.count; ++i)
        if (report.atUs - kept.reports[i].atUs < heardReportsWindowUs)
            kept.reports[keep++] = kept.reports[i];
    // Still full after expiry: the oldest moves out, so the new one fits.
    if (keep == heardReportsKept) {
        std::copy(kept.reports + 1, kept.reports + keep, kept.reports);
        --keep;
    }
    kept.reports[keep++] = report;
    kept.count = keep;
}

int64_t HeardAt(const HeardReports& kept, int64_t nowUs) {
    int64_t heard = 0;
    for (int32_t i = 0; i < kept.count; ++i)
        heard = std::max(heard, kept.reports[i].heardUs + nowUs - kept.reports[i].atUs);
    return heard;
}

void ForgetReports(HeardReports& kept) {
    kept.count = 0;
}
