// The sound server's output, against a PulseAudio server of the test's own (a null sink, in a
// temporary folder; skipped where pulseaudio is not installed). Nothing here asks for SDL's
// drivers, so the sound module takes the server's output.
#include "platform/Sound.h"
#include "support/ScopedEnv.h"
#include "support/ToneMp3.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

void Sleep(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What a command prints.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

class SoundPulseTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    pid_t server = 0;
    std::unique_ptr<ScopedEnv> serverEnv, outputEnv;

    void SetUp() override {
        if (!Installed("pulseaudio") || !Installed("pactl"))
            GTEST_SKIP() << "pulseaudio is not installed";
        dir = std::filesystem::temp_directory_path() / ("ostrel-pulse-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "runtime" / "pulse");
        StartServer();
        serverEnv = std::make_unique<ScopedEnv>("PULSE_SERVER", ("unix:" + Socket()).c_str());
        outputEnv = std::make_unique<ScopedEnv>("OSTREL_AUDIO", "pulse");
        for (int i = 0; i < 100 && !Answers(); ++i)
            Sleep(50);
        ASSERT_TRUE(Answers()) << "the sound server did not start";
    }

    void TearDown() override {
        SoundClose();
        StopServer();
        outputEnv.reset();
        serverEnv.reset();
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    std::string Socket() const { return (dir / "native").string(); }

    bool Answers() const {
        return Output("pactl info 2>/dev/null").find("Server Name") != std::string::npos;
    }

    // Its files stay in the folder; as root it warns (into its log) and runs.
    void StartServer() {
        const std::string d = dir.string();
        std::vector<std::string> environment = {"HOME=" + d, "XDG_RUNTIME_DIR=" + d + "/runtime",
                                                "PULSE_RUNTIME_PATH=" + d + "/runtime/pulse",
                                                std::string("PATH=") + std::getenv("PATH")};
        std::vector<std::string> arguments = {
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--use-pid-file=no",
            "--log-target=file:" + d + "/server.log",
            "--load=module-null-sink sink_name=heard",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + Socket()};
        std::vector<char*> argv, envp;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&server, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()),
                  0);
    }

    void StopServer(int signal = SIGTERM) {
        if (server <= 0)
            return;
        kill(server, signal);
        waitpid(server, nullptr, 0);
        server = 0;
    }

    std::string WriteTone(int32_t frames) {
        const std::string path = (dir / "tone.mp3").string();
        EXPECT_TRUE(WriteBytes(path, EncodeToneMp3(frames)));
        return path;
    }

    static SoundStream* StartTone(const std::string& path) {
        if (!SoundSetOutput(SoundOutputDevice) || !SoundSetDriver(0) || !SoundInit(44100, 16, 0))
            return nullptr;
        SoundStream* stream = SoundStreamOpenFile(path.c_str(), 43, 0);
        if (stream && SoundStreamPlay(-1, stream) < 0)
            return nullptr;
        return stream;
    }

    // Polls until the stream ends (or `limitMs` pass), checking that the position never goes
    // back, never runs ahead of real time since the start, and ends at the track's length.
    static void PlayToTheEnd(SoundStream* stream, int32_t lengthMs, Clock::time_point start,
                             int64_t limitMs) {
        int32_t last = SoundStreamGetTime(stream);
        while (!SoundStreamEnded(stream) && MsSince(start) < limitMs) {
            const int32_t position = SoundStreamGetTime(stream);
            EXPECT_GE(position, last);
            EXPECT_LE(position, MsSince(start) + 1);
            last = position;
            Sleep(2);
        }
        EXPECT_TRUE(SoundStreamEnded(stream));
        EXPECT_EQ(SoundStreamGetTime(stream), lengthMs);
        EXPECT_GE(MsSince(start), lengthMs);
    }
};

} // namespace

// 22071 frames: not a whole number of µs, so only counting in frames reaches the last one.
TEST_F(SoundPulseTest, PlaysThroughTheServerToTheEnd) {
    const std::string path = WriteTone(22071);
    const Clock::time_point start = Clock::now();
    SoundStream* stream = StartTone(path);
    ASSERT_NE(stream, nullptr) << SoundGetError();
    // Our own stream on the server, not SDL's.
    EXPECT_NE(Output("pactl list sink-inputs").find("media.name = \"Music\""), std::string::npos);
    PlayToTheEnd(stream, 500, start, 5000);
    Sleep(50);
    EXPECT_EQ(SoundStreamGetTime(stream), 500);
}

// Shorter than the stream's prebuffer: the server starts it anyway.
TEST_F(SoundPulseTest, ATrackShorterThanTheBufferPlaysAndEnds) {
    const std::string path = WriteTone(2205);
    const Clock::time_point start = Clock::now();
    SoundStream* stream = StartTone(path);
    ASSERT_NE(stream, nullptr) << SoundGetError();
    PlayToTheEnd(stream, 50, start, 3000);
}

// The server dies mid-track: the position goes on from where it was heard, silently, and the
// track still ends at its length.
TEST_F(SoundPulseTest, TheServerGoingAwayLeavesTheClockGoingOnSilently) {
    const std::string path = WriteTone(2 * 44100);
    const Clock::time_point start = Clock::now();
    SoundStream* stream = StartTone(path);
    ASSERT_NE(stream, nullptr) << SoundGetError();
    while (SoundStreamGetTime(stream) < 300 && MsSince(start) < 3000)
        Sleep(2);
    const int32_t beforeKill = SoundStreamGetTime(stream);
    const Clock::time_point killed = Clock::now();
    ASSERT_GE(beforeKill, 300);
    StopServer(SIGKILL);
    Sleep(300);
    const int32_t afterKill = SoundStreamGetTime(stream);
    // A loaded machine may sleep longer than asked: the clock goes on as the time did.
    EXPECT_GE(afterKill, beforeKill + 250);
    EXPECT_LE(afterKill, beforeKill + MsSince(killed) + 50);
    PlayToTheEnd(stream, 2000, start, 5000);
}

TEST_F(SoundPulseTest, ClosingDuringPlaybackAndStartingAgain) {
    const std::string path = WriteTone(22050);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SoundStream* stream = StartTone(path);
        ASSERT_NE(stream, nullptr) << SoundGetError();
        const Clock::time_point start = Clock::now();
        while (SoundStreamGetTime(stream) < 50 && MsSince(start) < 3000)
            Sleep(2);
        EXPECT_GE(SoundStreamGetTime(stream), 50);
        if (round == 0) {
            EXPECT_TRUE(SoundStreamClose(stream));
        }
        SoundClose(); // round 1 leaves the stream for the close to release
        EXPECT_EQ(Output("pactl list short sink-inputs"), "");
    }
}
