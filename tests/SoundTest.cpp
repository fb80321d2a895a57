#include "platform/Sound.h"
#include "support/ScopedEnv.h"
#include "support/ToneMp3.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

void Sleep(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SoundTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        for (char& c : name)
            if (c == '/')
                c = '_';
        dir = std::filesystem::temp_directory_path() /
              ("ostrel-sound-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        SetSoundClock(nullptr);
        SoundClose();
        std::filesystem::remove_all(dir);
    }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    std::string WriteTone(int32_t frames, int32_t rate = 44100, int32_t channels = 2) {
        return Write("tone.mp3", EncodeToneMp3(frames, rate, channels));
    }

    static bool Start(int32_t output) {
        return SoundSetOutput(output) && SoundSetDriver(0) && SoundInit(44100, 16, 0) &&
               SoundStreamSetBufferSize(800);
    }

    // The device output opens and plays the file, or (opens false) fails to start with code 3.
    static void ExpectDeviceOpens(bool opens, const std::string& path, const char* label) {
        EXPECT_EQ(Start(SoundOutputDevice), opens) << label;
        if (opens) {
            SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
            EXPECT_GE(SoundStreamPlay(-1, stream), 0) << label;
        } else {
            EXPECT_EQ(SoundGetError(), SoundErrorInit) << label;
        }
    }
};

std::vector<uint8_t> RandomBytes(size_t count) {
    std::mt19937 random(12345);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

std::vector<uint8_t> Text(const char* text) {
    return {text, text + std::strlen(text)};
}

// A 16-bit stereo WAV of silence with an occasional full-scale sample: PCM, not MP3.
std::vector<uint8_t> Wav() {
    std::vector<uint8_t> bytes = Text("RIFF\x24\x10\0\0WAVEfmt ");
    const uint8_t format[] = {16, 0, 0,    0,    1, 0, 2, 0, 0x44, 0xAC,
                              0,  0, 0x10, 0xB1, 2, 0, 4, 0, 16,   0};
    bytes.insert(bytes.end(), format, format + sizeof format);
    std::vector<uint8_t> data = Text("data");
    bytes.insert(bytes.end(), data.begin(), data.end());
    const uint8_t size[] = {0, 0x10, 0, 0};
    bytes.insert(bytes.end(), size, size + 4);
    for (int i = 0; i < 0x1000; ++i)
        bytes.push_back(i % 97 == 0 ? 0xFF : 0);
    return bytes;
}

} // namespace

TEST_F(SoundTest, OpeningAFileThatIsMissingOrNotMp3GivesItsCode) {
    ASSERT_TRUE(Start(SoundOutputNone));
    struct Case {
        const char* name;
        std::string path;
        int32_t code;
    };
    std::filesystem::create_directories(dir / "folder.mp3");
    const Case cases[] = {
        {"missing", (dir / "velmorath.mp3").string(), SoundErrorFileNotFound},
        {"missing folder", (dir / "nowhere" / "velmorath.mp3").string(), SoundErrorFileNotFound},
        {"text", Write("text.mp3", Text("This is not music.\nNot at all.\n")), SoundErrorFormat},
        {"random bytes", Write("random.mp3", RandomBytes(65536)), SoundErrorFormat},
        {"empty", Write("empty.mp3", {}), SoundErrorFormat},
        {"wav", Write("tone.mp3", Wav()), SoundErrorFormat},
        {"folder", (dir / "folder.mp3").string(), SoundErrorFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoundStreamOpenFile(c.path.c_str(), 43, 0), nullptr);
        EXPECT_EQ(SoundGetError(), c.code);
    }
}

TEST_F(SoundTest, CallsBeforeInitFailWithCode2) {
    std::string path = WriteTone(4410);
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"open", [&] { return SoundStreamOpenFile(path.c_str(), 43, 0) == nullptr; }},
        {"play", [] { return SoundStreamPlay(-1, nullptr) < 0; }},
        {"time", [] { return SoundStreamGetTime(nullptr) == -1; }},
        {"ended", [] { return SoundStreamEnded(nullptr); }},
        {"close", [] { return !SoundStreamClose(nullptr); }},
        {"set time", [] { return !SoundStreamSetTime(nullptr, 0); }},
    };
    auto check = [&] {
        for (const auto& [name, failed] : calls) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(SoundSetOutput(99)); // leaves a different code behind
            EXPECT_TRUE(failed());
            EXPECT_EQ(SoundGetError(), SoundErrorUninitialized);
        }
    };
    check();

    // After a close the system is uninitialised again.
    ASSERT_TRUE(Start(SoundOutputNone));
    ASSERT_NE(SoundStreamOpenFile(path.c_str(), 43, 0), nullptr);
    SoundClose();
    check();
}

TEST_F(SoundTest, SettingsAfterInitAndASecondPlayAreRefused) {
    std::string path = WriteTone(4410);
    ASSERT_TRUE(Start(SoundOutputNone));
    EXPECT_FALSE(SoundSetOutput(SoundOutputDevice));
    EXPECT_EQ(SoundGetError(), SoundErrorAlreadyInitialized);
    EXPECT_FALSE(SoundSetDriver(0));
    EXPECT_EQ(SoundGetError(), SoundErrorAlreadyInitialized);
    EXPECT_FALSE(SoundInit(44100, 16, 0));
    EXPECT_EQ(SoundGetError(), SoundErrorAlreadyInitialized);

    EXPECT_LT(SoundStreamPlay(-1, nullptr), 0);
    EXPECT_EQ(SoundGetError(), SoundErrorParameter);
    SoundStream* first = SoundStreamOpenFile(path.c_str(), 43, 0);
    SoundStream* second = SoundStreamOpenFile(path.c_str(), 43, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(SoundStreamPlay(-1, first), 0);
    EXPECT_LT(SoundStreamPlay(-1, second), 0);
    EXPECT_EQ(SoundGetError(), SoundErrorChannel);
    EXPECT_TRUE(SoundStreamClose(first));
    EXPECT_GE(SoundStreamPlay(-1, second), 0); // the channel is free again
}

// OSTREL_AUDIO names the one output tried: one that does not open, or that this system lacks,
// fails with code 3 and says which, never falling back to another; "none" is the silent clock.
TEST_F(SoundTest, TheOutputNamedInTheEnvironmentIsTheOnlyOneTried) {
    struct Case {
        const char* output;
        bool opens;
        const char* problem;
    };
    const Case cases[] = {
        {"sdl", false, "OSTREL_AUDIO=sdl: the SDL output did not open"},
        {"pulse", false, "OSTREL_AUDIO=pulse: the PulseAudio output did not open"},
        {"speakers", false,
         "OSTREL_AUDIO=speakers: not an output of this system (pulse, sdl, none)"},
        {"none", true, nullptr},
    };
    // Neither SDL's nor the sound server's output can open here.
    ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
    ScopedEnv noServer("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str());
    const std::string path = WriteTone(4410);
    for (const Case& c : cases) {
        ScopedEnv output("OSTREL_AUDIO", c.output);
        ExpectDeviceOpens(c.opens, path, c.output);
        if (!c.opens) {
            ASSERT_NE(SoundOutputProblem(), nullptr) << c.output;
            EXPECT_STREQ(SoundOutputProblem(), c.problem);
        }
        SoundClose();
        // Silent output needs no device at all.
        EXPECT_TRUE(Start(SoundOutputNone)) << c.output;
        SoundClose();
    }
}

// Unnamed, the output is the first that opens: with no sound server to reach, SDL's (its dummy
// driver here); with neither, SoundInit fails with code 3, whose text the program reports.
TEST_F(SoundTest, WithNoOutputNamedPulseAudioFallsBackToSdl) {
    struct Case {
        const char* sdlDriver;
        bool opens;
    };
    const Case cases[] = {{"dummy", true}, {"no-such-driver", false}};
    ScopedEnv unnamed("OSTREL_AUDIO", nullptr);
    ScopedEnv noServer("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str());
    const std::string path = WriteTone(4410);
    for (const Case& c : cases) {
        ScopedEnv driver("SDL_AUDIODRIVER", c.sdlDriver);
        ExpectDeviceOpens(c.opens, path, c.sdlDriver);
        if (!c.opens) {
            EXPECT_STREQ(SoundErrorText(SoundGetError()), "Error initializing output device");
            EXPECT_EQ(SoundOutputProblem(), nullptr); // nothing was named
        }
        SoundClose();
    }
}

// Silent playback follows the monotonic clock from the start of playback and stops at the
// stream's exact length, whatever rate and channel count the file has.
struct SilentCase {
    int32_t rate, channels, frames, lengthMs;
};

class SilentPlaybackTest : public SoundTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentPlaybackTest, AdvancesWithRealTimeAndStopsAtTheEnd) {
    const SilentCase c = GetParam();
    std::string path = WriteTone(c.frames, c.rate, c.channels);
    ASSERT_TRUE(Start(SoundOutputNone));
    SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
    ASSERT_NE(stream, nullptr);
    Sleep(20); // nothing moves before playback starts
    EXPECT_EQ(SoundStreamGetTime(stream), 0);
    EXPECT_FALSE(SoundStreamEnded(stream));

    Clock::time_point beforePlay = Clock::now();
    ASSERT_GE(SoundStreamPlay(-1, stream), 0);
    Clock::time_point afterPlay = Clock::now();
    int32_t last = 0;
    while (!SoundStreamEnded(stream) && MsBetween(afterPlay, Clock::now()) < 3000) {
        Clock::time_point before = Clock::now();
        int32_t position = SoundStreamGetTime(stream);
        Clock::time_point after = Clock::now();
        EXPECT_GE(position, std::min<int64_t>(c.lengthMs, MsBetween(afterPlay, before) - 1));
        EXPECT_LE(position, std::min<int64_t>(c.lengthMs, MsBetween(beforePlay, after) + 1));
        EXPECT_GE(position, last);
        last = position;
        Sleep(7);
    }
    EXPECT_TRUE(SoundStreamEnded(stream));
    EXPECT_GE(MsBetween(beforePlay, Clock::now()), c.lengthMs);
    EXPECT_EQ(SoundStreamGetTime(stream), c.lengthMs);
    Sleep(30);
    EXPECT_EQ(SoundStreamGetTime(stream), c.lengthMs);
    EXPECT_TRUE(SoundStreamEnded(stream));
    EXPECT_TRUE(SoundStreamClose(stream));
}

INSTANTIATE_TEST_SUITE_P(Formats, SilentPlaybackTest,
                         ::testing::Values(SilentCase{44100, 2, 22050, 500},
                                           SilentCase{48000, 1, 9600, 200},
                                           SilentCase{22050, 1, 4410, 200}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) {
                             return "Rate" + std::to_string(info.param.rate) +
                                    (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

// On SDL's dummy driver the device consumes samples in real time: the position follows what the
// device has played, never what was decoded ahead or handed to the device while the buffer
// before it still waits there, and ends at the stream's end.
TEST_F(SoundTest, AudiblePlaybackAdvancesMonotonicallyAndEnds) {
    std::string path = WriteTone(22050);
    ASSERT_TRUE(Start(SoundOutputDevice));
    SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(SoundStreamGetTime(stream), 0);

    Clock::time_point beforePlay = Clock::now();
    ASSERT_GE(SoundStreamPlay(-1, stream), 0);
    int32_t last = 0;
    int32_t distinct = 0;
    while (!SoundStreamEnded(stream) && MsBetween(beforePlay, Clock::now()) < 5000) {
        int32_t position = SoundStreamGetTime(stream);
        Clock::time_point after = Clock::now();
        EXPECT_GE(position, last);
        // The dummy driver takes a 23.2 ms buffer every 23 ms or more (so it may play up to
        // 23.2 ms of music in 23 ms), and a buffer counts only once the one before it has
        // played: the position stays a buffer behind what the device can have played.
        EXPECT_LE(position, std::max<int64_t>(0, MsBetween(beforePlay, after) * 232 / 230 - 22));
        distinct += position != last;
        last = position;
        Sleep(1);
    }
    EXPECT_TRUE(SoundStreamEnded(stream));
    EXPECT_GE(MsBetween(beforePlay, Clock::now()), 520);
    EXPECT_EQ(SoundStreamGetTime(stream), 500);
    // Interpolated between callbacks: many more steps than the ~22 device buffers.
    EXPECT_GT(distinct, 60);
    Sleep(50);
    EXPECT_EQ(SoundStreamGetTime(stream), 500);
    EXPECT_TRUE(SoundStreamEnded(stream));
}

TEST_F(SoundTest, ClosingDuringAudiblePlaybackStopsItAndTheSystemStartsAgain) {
    std::string path = WriteTone(22050);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Start(SoundOutputDevice));
        SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_GE(SoundStreamPlay(-1, stream), 0);
        Clock::time_point start = Clock::now();
        while (SoundStreamGetTime(stream) < 50 && MsBetween(start, Clock::now()) < 2000)
            Sleep(1);
        EXPECT_GE(SoundStreamGetTime(stream), 50);
        if (round == 0) {
            EXPECT_TRUE(SoundStreamClose(stream));
        }
        SoundClose(); // round 1 leaves the stream for the close to release
    }
}

// Playback set to begin part way in is heard from there, silent or on SDL's dummy device, and
// ends at the stream's end; a start at the very end has nothing left to play. A start before 0,
// past the end, once playing or on a stream that is not open is refused, the position untouched.
TEST_F(SoundTest, PlaybackSetToBeginPartWayInIsHeardFromThere) {
    const std::string path = WriteTone(44100); // 1000 ms
    struct Case {
        int32_t output, startMs;
    };
    const Case cases[] = {{SoundOutputNone, 700},
                          {SoundOutputNone, 1000},
                          {SoundOutputDevice, 700},
                          {SoundOutputDevice, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.output) + " from " + std::to_string(c.startMs));
        ASSERT_TRUE(Start(c.output));
        SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
        ASSERT_NE(stream, nullptr);
        for (const int32_t refused : {-1, 1001, INT32_MAX}) {
            EXPECT_FALSE(SoundStreamSetTime(stream, refused)) << refused;
            EXPECT_EQ(SoundGetError(), SoundErrorParameter);
        }
        EXPECT_FALSE(SoundStreamSetTime(nullptr, 0));
        EXPECT_EQ(SoundGetError(), SoundErrorParameter);
        EXPECT_EQ(SoundStreamGetTime(stream), 0);

        ASSERT_TRUE(SoundStreamSetTime(stream, c.startMs));
        EXPECT_EQ(SoundStreamGetTime(stream), c.startMs);
        const Clock::time_point beforePlay = Clock::now();
        ASSERT_GE(SoundStreamPlay(-1, stream), 0);
        EXPECT_FALSE(SoundStreamSetTime(stream, 0));
        EXPECT_EQ(SoundGetError(), SoundErrorParameter);
        int32_t last = c.startMs;
        while (!SoundStreamEnded(stream) && MsBetween(beforePlay, Clock::now()) < 3000) {
            const int32_t position = SoundStreamGetTime(stream);
            const Clock::time_point after = Clock::now();
            EXPECT_GE(position, last);
            EXPECT_LE(position, c.startMs + MsBetween(beforePlay, after) + 1);
            last = position;
            Sleep(5);
        }
        EXPECT_TRUE(SoundStreamEnded(stream));
        EXPECT_EQ(SoundStreamGetTime(stream), 1000);
        // The rest of the track took its own time to play, not the whole track's.
        const int64_t took = MsBetween(beforePlay, Clock::now());
        EXPECT_GE(took, 1000 - c.startMs - 1);
        EXPECT_LT(took, 1000 - c.startMs + 300);
        SoundClose();
    }
}

TEST_F(SoundTest, AnInstalledClockReplacesThePosition) {
    struct ScriptedClock : SoundClock {
        int32_t position = 0;
        bool ended = false;
        int32_t Position() override { return position; }
        bool Ended() override { return ended; }
    } scripted;

    std::string path = WriteTone(44100);
    ASSERT_TRUE(Start(SoundOutputNone));
    SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(SoundStreamPlay(-1, stream), 0);

    SetSoundClock(&scripted);
    scripted.position = 306100;
    EXPECT_EQ(SoundStreamGetTime(stream), 306100);
    EXPECT_EQ(SoundStreamGetTime(nullptr), 306100);
    EXPECT_FALSE(SoundStreamEnded(stream));
    scripted.ended = true;
    EXPECT_TRUE(SoundStreamEnded(stream));

    SetSoundClock(nullptr);
    Sleep(20);
    int32_t real = SoundStreamGetTime(stream);
    EXPECT_GE(real, 20);
    EXPECT_LT(real, 1000);
    EXPECT_FALSE(SoundStreamEnded(stream));
}
