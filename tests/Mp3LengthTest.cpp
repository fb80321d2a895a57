/*
 * Compares the length Mp3LengthRead finds in a block of bytes with the one libmpg123 reports for
 * the same bytes. Both answers are brought into one Length, so a single comparison covers refusal,
 * sample count and rate. The input is the built soundtrack, freshly encoded tones, and copies of
 * one tone that small helpers cut, patch or pad with junk. Where the right answer is known in
 * advance it is checked too, so that agreement alone is not enough.
 */
#include "platform/Mp3Length.h"
#include "support/SoundtrackFile.h"
#include "support/ToneMp3.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Length {
    bool ok = false;
    int64_t samples = 0;
    long rate = 0;
    // Samples and rate count only when both sides were read: two refusals are equal whatever
    // numbers they carry.
    bool operator==(const Length& o) const {
        return ok == o.ok && (!ok || (samples == o.samples && rate == o.rate));
    }
};

// GoogleTest prints a Length through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Length& l) {
    if (!l.ok)
        return out << "not an MP3";
    return out << l.samples << " samples at " << l.rate << " Hz";
}

// Copies the numbers even after a refusal, which the comparison of two Lengths then ignores.
Length ReadLength(const Bytes& bytes) {
    Mp3Length length;
    Length result;
    result.ok = Mp3LengthRead(bytes.data(), bytes.size(), length);
    result.samples = length.samples;
    result.rate = length.rate;
    return result;
}

// The desktop back end's count: libmpg123 opens the file at its own rate, scans every frame
// with gapless decoding on and reports the length.
Length Mpg123Length(const std::string& path) {
    // A static, so the library is initialised once per process and later calls reuse the outcome.
    static const bool ready = mpg123_init() == MPG123_OK;
    Length result;
    mpg123_handle* decoder = ready ? mpg123_new(nullptr, nullptr) : nullptr;
    if (!decoder)
        return result;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    int channels = 0, encoding = 0;
    // Each step needs the one before it: the format gives the rate, and the scan walks the whole
    // file so that the length is counted and not estimated. A step that fails leaves ok false.
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK &&
        mpg123_getformat(decoder, &result.rate, &channels, &encoding) == MPG123_OK &&
        mpg123_scan(decoder) == MPG123_OK) {
        // The library reports a failure as a negative length, which must not pass for a count.
        result.samples = mpg123_length(decoder);
        result.ok = result.samples >= 0;
    }
    mpg123_delete(decoder);
    return result;
}

Length Mpg123Length(const Bytes& bytes) {
    // libmpg123 is given a path here, so the bytes go through a temporary file. The process id in
    // its name keeps test processes running side by side from overwriting each other's file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ostrel-mp3length-" + std::to_string(getpid()) + ".mp3"))
                                 .string();
    EXPECT_TRUE(WriteBytes(path, bytes));
    const Length length = Mpg123Length(path);
    std::remove(path.c_str());
    return length;
}

// A file that cannot be opened comes back empty, just like an empty one, so the caller has to
// check.
Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

// An ID3v2.4 tag of `body` bytes (zeros: padding), with a footer if asked.
Bytes Id3v2Tag(uint32_t body, bool footer = false) {
    // The size is stored seven bits to a byte with the high bit clear, and counts the body without
    // header or footer. A body of 3000 is 23 * 128 + 56, stored as 0, 0, 23, 56.
    Bytes tag = {'I',
                 'D',
                 '3',
                 4,
                 0,
                 uint8_t(footer ? 0x10 : 0),
                 uint8_t(body >> 21 & 0x7F),
                 uint8_t(body >> 14 & 0x7F),
                 uint8_t(body >> 7 & 0x7F),
                 uint8_t(body & 0x7F)};
    tag.resize(tag.size() + body, 0);
    if (footer) {
        // The footer is the ten header bytes again, with the three letters reversed.
        Bytes end(tag.begin(), tag.begin() + 10);
        std::memcpy(end.data(), "3DI", 3);
        tag.insert(tag.end(), end.begin(), end.end());
    }
    return tag;
}

// Takes the first part by value, so the shared tone can be passed in and stays unchanged.
Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// Where the info frame's tag of a 44.1 kHz stereo MPEG-1 stream sits, and the LAME tag after
// its frame count, byte count, seek table and quality.
constexpr size_t infoAt = 4 + 32;
// This comes to 36 + 8 + 4 + 4 + 100 + 4 + 21 = 177. Three bytes there hold two 12-bit numbers,
// delay first and padding second, so FF F0 sets a delay of 4095 and clears the padding's top four
// bits. The offset holds only for streams whose side information is 32 bytes long.
constexpr size_t delayAt = infoAt + 8 + 4 + 4 + 100 + 4 + 21;

TEST(Mp3Length, SoundtrackHasTheDecodersLength) {
    const std::string path = BuiltDataPath("velmorath.mp3");
    const Bytes bytes = ReadFile(path);
    // Stops here if the soundtrack is missing, before empty input is compared.
    ASSERT_FALSE(bytes.empty()) << path;
    const Length length = ReadLength(bytes);
    EXPECT_EQ(length, Mpg123Length(path));
    // Two refusals would compare equal, so the rate is checked against a fixed number as well.
    EXPECT_EQ(length.rate, 44100);
}

// One tone to encode. Here frames counts samples per channel, not MPEG frames, which is why it can
// be compared with the length read. The name also becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct Fixture {
    const char* name;
    int32_t frames, rate, channels;
    ToneEncoding encoding;
    Bytes before; // a tag in front of the stream
};

// Makes GoogleTest show the name instead of dumping the struct's bytes.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

class Mp3LengthFixture : public ::testing::TestWithParam<Fixture> {};

// With the LAME tag the length is exactly what was encoded; without it, every decoded sample.
TEST_P(Mp3LengthFixture, HasTheDecodersLength) {
    const Fixture& c = GetParam();
    const Bytes bytes = Joined(c.before, EncodeToneMp3(c.frames, c.rate, c.channels, c.encoding));
    const Length length = ReadLength(bytes);
    EXPECT_EQ(length, Mpg123Length(bytes));
    EXPECT_EQ(length.rate, c.rate);
    // Without the info frame nothing in the stream says how much of it is padding, so only the
    // decoder's count can be compared.
    if (c.encoding.infoFrame) {
        EXPECT_EQ(length.samples, c.frames);
    }
}

// The first flag selects variable bit rate, the second writes the info frame.
const ToneEncoding cbr{false, true}, vbr{true, true}, noInfoFrame{false, false};

// The rates span MPEG-1 (32000 to 48000), MPEG-2 (22050, 24000) and MPEG-2.5 (8000, 11025), which
// differ in samples per frame and in the size of the side information before the info tag. The
// tags in front test skipping: one, one with a footer, and two in a row of which the second has no
// body. A tone of 100 samples is shorter than a single MPEG frame.
INSTANTIATE_TEST_SUITE_P(
    Tones, Mp3LengthFixture,
    ::testing::Values(Fixture{"CbrStereo44100", 100000, 44100, 2, cbr, {}},
                      Fixture{"VbrStereo44100", 100000, 44100, 2, vbr, {}},
                      Fixture{"CbrMono22050", 33333, 22050, 1, cbr, {}},
                      Fixture{"VbrMono8000", 20000, 8000, 1, vbr, {}},
                      Fixture{"VbrStereo48000", 70001, 48000, 2, vbr, {}},
                      Fixture{"CbrStereo32000Id3v2", 50000, 32000, 2, cbr, Id3v2Tag(3000)},
                      Fixture{"VbrMono11025Id3v2Footer", 12345, 11025, 1, vbr, Id3v2Tag(200, true)},
                      Fixture{"Id3v2TwiceThenCbr", 44100, 44100, 2, cbr,
                              Joined(Id3v2Tag(100), Id3v2Tag(0))},
                      Fixture{"OneFrameOfSound", 100, 44100, 2, cbr, {}},
                      Fixture{"CbrWithoutInfoFrame", 44100, 44100, 2, noInfoFrame, {}},
                      Fixture{"MonoWithoutInfoFrame", 30000, 24000, 1, noInfoFrame, {}}),
    [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

// Broken and odd files: the reader never reads outside the bytes, and says what the desktop's
// decoder says: no MP3, or the same length.
enum Expect {
    NoMp3,
    ToneLength,     // the length of the tone the file was made from
    DecodersLength, // only the decoder's answer counts
    // The tone's length, where the decoder takes a lone header in junk for a frame and so plays
    // up to a frame more or less: three frames in a row are trusted, one is not.
    ToneLengthNearDecoders,
};

struct Broken {
    const char* name;
    Bytes bytes;
    Expect expect;
};

// One second of sound, encoded once and shared by the cases. The helpers below that alter it work
// on copies.
const Bytes& Tone() {
    static const Bytes tone = EncodeToneMp3(44100);
    return tone;
}

// The size must not exceed the present one, or zeros would be added instead.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Overwrites in place, so the offsets of later frames hold. Nothing is bounds-checked: the patch
// must fit between `at` and the end.
Bytes Patched(Bytes bytes, size_t at, const Bytes& patch) {
    std::memcpy(bytes.data() + at, patch.data(), patch.size());
    return bytes;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(size_t size) {
    std::mt19937 random(7);
    Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// The count follows the tag's four-byte name and four-byte flags, highest byte first. BigEndian
// writes the same order back.
uint32_t TagFrames(const Bytes& bytes) {
    const uint8_t* p = bytes.data() + infoAt + 8;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

Bytes BigEndian(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// Where frame `n` of the 128 kbit/s tone starts: 417 bytes a frame, 418 when padded.
size_t FrameStart(const Bytes& tone, int n) {
    // The lengths vary because 144 * 128000 / 44100 is about 417.96, so most frames carry the
    // extra byte, flagged by bit 1 of the third header byte. Frame 0 is the info frame. The tone
    // must begin with a header and hold at least `n` frames, as the walk reads each header on the
    // way.
    size_t at = 0;
    for (int frame = 0; frame < n; ++frame)
        at += 417 + (tone[at + 2] >> 1 & 1);
    return at;
}

// The offset refers to the bytes as passed in. To insert at two places, do the later one first, or
// the first insertion shifts the second place.
Bytes Inserted(Bytes bytes, size_t at, const Bytes& junk) {
    bytes.insert(bytes.begin() + ptrdiff_t(at), junk.begin(), junk.end());
    return bytes;
}

// Zeros with a frame header of the tone's own stream at `headerAt`.
Bytes JunkWithHeader(size_t size, size_t headerAt) {
    // This header announces an unpadded frame of 417 bytes, more than the 300 bytes of junk it
    // mostly sits in, so such a frame would run on into the real stream. The four bytes must fit
    // in the junk.
    const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
    Bytes junk(size, 0);
    std::memcpy(junk.data() + headerAt, header, sizeof header);
    return junk;
}

Bytes Id3v1Tag() {
    Bytes tag = Text("TAG");
    tag.resize(128, ' ');
    return tag;
}

// Patches to the info frame change one field at a time. Flags of 0x0E clear the lowest bit, so the
// frame count is declared absent though its bytes are still there; 0x80 at offset 6 sets a bit
// that an ID3v2 size must keep clear. ToneLength is expected only where the full second of sound
// should survive the damage.
std::vector<Broken> BrokenCases() {
    const Bytes& tone = Tone();
    const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
    // Frame 14 of the tone's 41, numbered from 0 with the last at 40. It lies well inside the
    // stream, with real frames on both sides of the junk.
    const size_t third = FrameStart(tone, 14);
    return {
        {"empty", {}, NoMp3},
        {"a header cut short", Bytes(header, header + 3), NoMp3},
        {"a header alone", Bytes(header, header + 4), DecodersLength},
        {"the page test's non-MP3", Bytes(4096, 0x5a), NoMp3},
        {"random bytes", RandomBytes(65536), NoMp3},
        {"text", Text("This is not music.\nNot at all.\n"), NoMp3},
        {"an ID3v2 tag alone", Id3v2Tag(500), NoMp3},
        {"an ID3v2 tag longer than the file", Cut(Joined(Id3v2Tag(5000), tone), 4000), NoMp3},
        {"an ID3v2 size with its high bits set", Patched(Joined(Id3v2Tag(64), tone), 6, {0x80}),
         DecodersLength},
        {"an ID3v1 tag after the frames", Joined(tone, Id3v1Tag()), ToneLength},
        {"text after the frames", Joined(tone, Text("trailing words, no sync")), ToneLength},
        {"junk before the first frame", Joined(Text("junk before the stream"), tone), ToneLength},
        {"the last frame cut short", Cut(tone, tone.size() - 100), DecodersLength},
        {"half the frames", Cut(tone, tone.size() / 2), DecodersLength},
        {"the info frame cut short", Cut(tone, 100), DecodersLength},
        {"a huge frame count in the info frame",
         Patched(tone, infoAt + 8, {0xFF, 0xFF, 0xFF, 0xFF}), DecodersLength},
        {"no frame count in the info frame", Patched(tone, infoAt + 4, {0, 0, 0, 0x0E}),
         DecodersLength},
        {"a frame count of 0", Patched(tone, infoAt + 8, {0, 0, 0, 0}), DecodersLength},
        {"a frame count of 1", Patched(tone, infoAt + 8, {0, 0, 0, 1}), ToneLength},
        {"a frame count one more than there are",
         Patched(tone, infoAt + 8, BigEndian(TagFrames(tone) + 1)), DecodersLength},
        {"the info frame alone", Cut(tone, 417 + (tone[2] >> 1 & 1)), DecodersLength},
        {"delay and padding of 4095", Patched(tone, delayAt, {0xFF, 0xFF, 0xFF}), DecodersLength},
        {"a delay longer than a short file", Patched(EncodeToneMp3(100), delayAt, {0xFF, 0xF0}),
         DecodersLength},
        {"frames of another sample rate after", Joined(tone, EncodeToneMp3(4800, 48000)),
         DecodersLength},
        // Junk between frames: skipped where the stream resumes within 1 KiB, as the decoder
        // does; 1 KiB or more ends the stream for both.
        {"300 zero bytes between frames a third in", Inserted(tone, third, Bytes(300, 0)),
         ToneLength},
        {"one junk byte between frames", Inserted(tone, third, {0x5a}), ToneLength},
        {"1000 random bytes between frames", Inserted(tone, third, RandomBytes(1000)), ToneLength},
        {"1023 zero bytes between frames", Inserted(tone, third, Bytes(1023, 0)), ToneLength},
        {"1024 zero bytes between frames", Inserted(tone, third, Bytes(1024, 0)), DecodersLength},
        {"5000 zero bytes between frames", Inserted(tone, third, Bytes(5000, 0)), DecodersLength},
        {"junk between frames twice",
         Inserted(Inserted(tone, FrameStart(tone, 30), Bytes(300, 0)), third, Bytes(300, 0)),
         ToneLength},
        {"a frame header amid junk between frames", Inserted(tone, third, JunkWithHeader(300, 150)),
         ToneLengthNearDecoders},
        {"a frame header just before the next frame",
         Inserted(tone, third, JunkWithHeader(300, 296)), ToneLength},
        // The decoder plays a header at the junk's start as one more frame.
        {"junk between frames that starts with a frame header",
         Inserted(tone, third, JunkWithHeader(600, 0)), DecodersLength},
        {"junk after the info frame", Inserted(tone, FrameStart(tone, 1), Bytes(300, 0)),
         DecodersLength},
        {"junk after the first audio frame", Inserted(tone, FrameStart(tone, 2), Bytes(300, 0)),
         ToneLength},
        {"junk before the last frame", Inserted(tone, FrameStart(tone, 40), Bytes(300, 0)),
         ToneLength},
        {"300 zero bytes before the first frame", Joined(Bytes(300, 0), tone), ToneLength},
        {"a frame header amid junk before the first frame", Joined(JunkWithHeader(300, 100), tone),
         ToneLength},
        {"more junk before the first frame than a decoder skips", Joined(Bytes(70000, 0), tone),
         NoMp3},
        {"300 zero bytes after the last frame", Joined(tone, Bytes(300, 0)), ToneLength},
        {"a frame header amid junk after the last frame", Joined(tone, JunkWithHeader(300, 100)),
         ToneLength},
    };
}

TEST(Mp3Length, BrokenOrOddFilesAreReadAsTheDecoderReadsThem) {
    for (const Broken& c : BrokenCases()) {
        // Names the case in each failure, since one test runs them all.
        SCOPED_TRACE(c.name);
        const Length length = ReadLength(c.bytes), decoders = Mpg123Length(c.bytes);
        if (c.expect == ToneLengthNearDecoders) {
            EXPECT_EQ(length, (Length{true, 44100, 44100}));
            EXPECT_TRUE(decoders.ok);
            // One MPEG-1 frame holds 1152 samples, the most by which a lone header taken for a
            // frame may shift the decoder's count.
            EXPECT_NEAR(double(length.samples), double(decoders.samples), 1152);
            continue;
        }
        EXPECT_EQ(length, decoders);
        // Together with the equality above, this means both refused. For DecodersLength that
        // equality is the whole check.
        if (c.expect == NoMp3) {
            EXPECT_FALSE(length.ok);
        } else if (c.expect == ToneLength) {
            EXPECT_EQ(length, (Length{true, 44100, 44100}));
        }
    }
}

} // namespace
