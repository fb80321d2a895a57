// A music file that cannot be played ends start-up with the "FMOD" report, exit code 1, and a
// line on standard error that says which file and why.
#include "dialog/Settings.h"
#include "shell/Program.h"
#include "support/ZrkFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(MusicFileDeathTest, UnplayableMusicIsFatalAndNamesTheFile) {
    struct Case {
        const char* name;
        const char* content; // nullptr: no file
        const char* report;
    };
    const Case cases[] = {
        {"missing", nullptr, "FMOD: File not found\ndata/velmorath.mp3: no such file\n"},
        {"not mp3", "This is not music.\n",
         "FMOD: Unknown file format\ndata/velmorath.mp3: not an MP3 stream that can be played\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir(true);
        std::filesystem::create_directories("data");
        if (c.content)
            std::ofstream("data/velmorath.mp3") << c.content;
        SetDefaultSettings();
        musicEnabled = false;
        EXPECT_EXIT(StartSound(), testing::ExitedWithCode(1), c.report) << c.name;
    }
}
