#include "platform/HeardReports.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reports (heard µs, at µs) in arrival order, then what is heard at a later time.
struct Case {
    const char* name;
    std::vector<HeardReport> reports;
    int64_t at, heard;
};

TEST(HeardReports, TheHighestRecentReportCarriedForwardIsWhatIsHeard) {
    const Case cases[] = {
        {"none yet", {}, 5000, 0},
        {"one", {{1000, 2000}}, 2500, 1500},
        // Stamped 4 ms late: it says 4 ms too little, and the one before outweighs it.
        {"late stamp", {{10000, 20000}, {106000, 120000}}, 130000, 120000},
        // A sink that plays a little fast: the newer report is higher and counts.
        {"faster sink", {{10000, 20000}, {110300, 120000}}, 130000, 120300},
        // Older than a second: dropped, even though it would say more.
        {"old", {{10000, 0}, {1005000, 1000000}}, 1010000, 1015000},
    };
    for (const Case& c : cases) {
        HeardReports kept;
        for (const HeardReport& r : c.reports)
            TakeReport(kept, r);
        EXPECT_EQ(HeardAt(kept, c.at), c.heard) << c.name;
    }
}

TEST(HeardReports, AfterABreakOnlyTheReportsThatFollowCount) {
    HeardReports kept;
    TakeReport(kept, {500000, 600000});
    ForgetReports(kept);
    // After an underrun the stream is 300 ms behind where the old report would put it.
    TakeReport(kept, {250000, 650000});
    EXPECT_EQ(HeardAt(kept, 660000), 260000);
}

TEST(HeardReports, AFullRingDropsTheOldest) {
    HeardReports kept;
    // The first report is the only honest one; every later one is stamped 2 ms late.
    TakeReport(kept, {0, 0});
    for (int64_t at = 10000; at <= 400000; at += 10000)
        TakeReport(kept, {at - 2000, at});
    // Only the last 16 are kept: the honest one is gone, the position is 2 ms short.
    EXPECT_EQ(kept.count, heardReportsKept);
    EXPECT_EQ(HeardAt(kept, 400000), 398000);
}

} // namespace
