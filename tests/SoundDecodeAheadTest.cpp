// The desktop's decode-ahead ring: what an output thread reads is exactly the decoder's output,
// in order, across the ring's wrap-around; a file that breaks off still ends; closing stops the
// decoding thread.
#include "platform/Sound.h"
#include "platform/SoundDecodeAhead.h"
#include "support/SoundtrackFile.h"
#include "support/ToneMp3.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

class SoundDecodeAheadTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ostrel-decode-ahead-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::vector<uint8_t>& bytes) {
        const std::string path = (dir / "music.mp3").string();
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
};

// The whole file decoded straight through, as the output should hear it.
std::vector<uint8_t> DecodeStraight(const std::string& path) {
    mpg123_init();
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<uint8_t> pcm;
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        std::vector<uint8_t> chunk(65536);
        for (;;) {
            size_t bytes = 0;
            const int result = mpg123_read(decoder, chunk.data(), chunk.size(), &bytes);
            pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + long(bytes));
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
    }
    mpg123_delete(decoder);
    return pcm;
}

// The threads this process has now (the decoder's thread is one of them while it runs).
size_t ThreadCount() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return size_t(std::distance(begin(tasks), end(tasks)));
}

// Reads in pieces that never line up with the ring or the decoder's chunks, as an output's
// callback would, until the decoder says the track is over (or 20 s pass).
std::vector<uint8_t> ReadToTheEnd(SoundDecodeAhead* decoder, bool& finished) {
    std::vector<uint8_t> heard;
    std::vector<uint8_t> piece(1021 * soundBytesPerFrame);
    finished = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        const int64_t got = SoundDecodeAheadRead(decoder, piece.data(), 1021, finished);
        heard.insert(heard.end(), piece.begin(), piece.begin() + got * soundBytesPerFrame);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return heard;
}

} // namespace

TEST_F(SoundDecodeAheadTest, ReadsGiveTheDecodedFramesInOrderAcrossTheRing) {
    // Five seconds: the two-second ring wraps around twice.
    const std::string path = Write(EncodeToneMp3(5 * 44100));
    SoundDecodeAhead* decoder = nullptr;
    ASSERT_EQ(SoundDecodeAheadOpen(path.c_str(), 44100, decoder), SoundErrorNone);
    EXPECT_EQ(SoundDecodeAheadLength(decoder), 5 * 44100);

    uint8_t frame[soundBytesPerFrame];
    bool finished = true;
    EXPECT_EQ(SoundDecodeAheadRead(decoder, frame, 1, finished), 0); // nothing before the start
    EXPECT_FALSE(finished);

    SoundDecodeAheadStart(decoder);
    const std::vector<uint8_t> heard = ReadToTheEnd(decoder, finished);
    EXPECT_TRUE(finished);
    const std::vector<uint8_t> expected = DecodeStraight(path);
    EXPECT_EQ(expected.size(), size_t(5 * 44100 * soundBytesPerFrame));
    EXPECT_TRUE(heard == expected)
        << heard.size() << " bytes read, " << expected.size() << " decoded";
    EXPECT_EQ(SoundDecodeAheadRead(decoder, frame, 1, finished), 0);
    EXPECT_TRUE(finished);
    SoundDecodeAheadClose(decoder);
}

// A seek lands on the exact frame, in the middle of an MP3 frame or at its edge: what is read
// from there is the straight decode from there on, even where the frames there draw on earlier
// frames' bits (a quiet tone at a variable bit rate: small frames, a deep bit reservoir). Past
// the end, or once decoding has started, it is refused. The tone swells and fades, so a read
// from the wrong frame differs.
TEST_F(SoundDecodeAheadTest, ASeekStartsTheReadsAtThatFrameOfTheStraightDecode) {
    const int64_t length = 3 * 44100;
    const std::string path = Write(EncodeToneMp3(int32_t(length), 44100, 2, {true, true}));
    const std::vector<uint8_t> straight = DecodeStraight(path);
    ASSERT_EQ(straight.size(), size_t(length * soundBytesPerFrame));
    struct Case {
        int64_t frame;
        bool accepted;
    };
    const Case cases[] = {{0, true},          {1, true},      {1152 * 20, true},   {54321, true},
                          {length - 1, true}, {length, true}, {length + 1, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SoundDecodeAhead* decoder = nullptr;
        ASSERT_EQ(SoundDecodeAheadOpen(path.c_str(), 44100, decoder), SoundErrorNone);
        EXPECT_EQ(SoundDecodeAheadSeek(decoder, c.frame), c.accepted);
        SoundDecodeAheadStart(decoder);
        EXPECT_FALSE(SoundDecodeAheadSeek(decoder, 0)); // too late once decoding has begun
        bool finished = false;
        const std::vector<uint8_t> heard = ReadToTheEnd(decoder, finished);
        EXPECT_TRUE(finished);
        const int64_t from = c.accepted ? c.frame : 0;
        EXPECT_TRUE(heard == std::vector<uint8_t>(straight.begin() + from * soundBytesPerFrame,
                                                  straight.end()))
            << heard.size() / soundBytesPerFrame << " frames read from " << from;
        SoundDecodeAheadClose(decoder);
    }
}

// The show's own music, where the frame-rule test starts it: the first second read after the
// seek is the straight decode's.
TEST_F(SoundDecodeAheadTest, TheMusicSeekedTo100SecondsIsTheStraightDecodeFromThere) {
    const std::string path = BuiltDataPath("velmorath.mp3");
    const std::vector<uint8_t> straight = DecodeStraight(path);
    const int64_t from = 100 * 44100;
    ASSERT_GT(straight.size(), size_t(from + 44100) * soundBytesPerFrame);
    SoundDecodeAhead* decoder = nullptr;
    ASSERT_EQ(SoundDecodeAheadOpen(path.c_str(), 44100, decoder), SoundErrorNone);
    ASSERT_TRUE(SoundDecodeAheadSeek(decoder, from));
    // Half the ring, a second, is decoded before the start returns.
    SoundDecodeAheadStart(decoder);
    std::vector<uint8_t> heard(44100 * soundBytesPerFrame);
    bool finished = false;
    ASSERT_EQ(SoundDecodeAheadRead(decoder, heard.data(), 44100, finished), 44100);
    EXPECT_TRUE(
        std::equal(heard.begin(), heard.end(), straight.begin() + from * soundBytesPerFrame));
    SoundDecodeAheadClose(decoder);
}

TEST_F(SoundDecodeAheadTest, AFileThatBreaksOffEndsWhereItsFramesEnd) {
    std::vector<uint8_t> bytes = EncodeToneMp3(3 * 44100);
    bytes.resize(bytes.size() * 6 / 10);
    const std::string path = Write(bytes);
    SoundDecodeAhead* decoder = nullptr;
    ASSERT_EQ(SoundDecodeAheadOpen(path.c_str(), 44100, decoder), SoundErrorNone);
    SoundDecodeAheadStart(decoder);
    bool finished = false;
    const std::vector<uint8_t> heard = ReadToTheEnd(decoder, finished);
    EXPECT_TRUE(finished);
    EXPECT_GT(heard.size(), size_t(44100 * soundBytesPerFrame));
    EXPECT_LT(heard.size(), size_t(2 * 44100 * soundBytesPerFrame));
    SoundDecodeAheadClose(decoder);
}

// The thread is still decoding (the ring is far shorter than the track): closing stops it, and
// closing a decoder that never started has no thread to stop. A thread left running (detached,
// or waiting for room in the ring for ever) stays in /proc/self/task.
TEST_F(SoundDecodeAheadTest, ClosingStopsTheDecodingThread) {
    const std::string path = Write(EncodeToneMp3(10 * 44100));
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "started" : "never started");
        const size_t before = ThreadCount();
        SoundDecodeAhead* decoder = nullptr;
        ASSERT_EQ(SoundDecodeAheadOpen(path.c_str(), 44100, decoder), SoundErrorNone);
        if (start) {
            SoundDecodeAheadStart(decoder);
            EXPECT_EQ(ThreadCount(), before + 1) << "no decoding thread";
        }
        SoundDecodeAheadClose(decoder);
        EXPECT_EQ(ThreadCount(), before) << "a thread outlived the decoder";
    }
}
