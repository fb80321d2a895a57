// What a sound server reports as heard, kept over the last second. A report counts the frames
// the server had played when it measured and is stamped after that: a server busy between the
// two stamps it late, so a report can only ever say too little, never too much. The position is
// therefore the highest that any recent report, carried forward in real time, gives.
#pragma once

#include <cstdint>

struct HeardReport {
    int64_t heardUs; // the stream's µs heard ...
    int64_t atUs;    // ... at this monotonic µs
};

constexpr int32_t heardReportsKept = 16;
constexpr int64_t heardReportsWindowUs = 1000000;

struct HeardReports {
    HeardReport reports[heardReportsKept];
    int32_t count = 0; // the newest at reports[count - 1]
};

void TakeReport(HeardReports& kept, HeardReport report);
// What was heard at `nowUs`; 0 with no report.
int64_t HeardAt(const HeardReports& kept, int64_t nowUs);
// After whatever breaks the stream's timeline (an underrun, a start, a move, a suspended sink):
// the reports before it say nothing of what follows.
void ForgetReports(HeardReports& kept);
