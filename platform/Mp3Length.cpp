#include "platform/Mp3Length.h"

#include <algorithm>
#include <cstring>

namespace {

struct FrameHeader {
    uint32_t stream = 0; // the version, layer and sample rate bits: the second frame has the same
    int32_t rate = 0;
    int32_t bytes = 0;   // the whole frame, header included
    int32_t samples = 0; // per channel
    int32_t infoAt = 0;  // where an info frame's tag sits: after the header, CRC and side info
};

// What the info frame (Xing or Info) and the LAME tag in it tell about the stream.
struct StreamInfo {
    bool present = false;
    int64_t frames = 0; // the audio frames the encoder wrote; 0 when the tag does not say
    int32_t delay = 0;  // samples the encoder put before the signal
    int32_t padding = 0;
};

constexpr uint32_t syncMask = 0xFFE00000;
constexpr uint32_t streamMask = 0xFFFE0C00;
// A decoder gives up after this much junk before the first frame, and at 1 KiB of junk between
// two frames (the desktop's libmpg123 by default): there the stream ends.
constexpr size_t maxJunk = 65536;
constexpr size_t maxJunkBetween = 1023;
// A sync word in junk is common: a header is trusted only when frames of its stream follow one
// another from it, this many in all or up to the end of the bytes. The first frame needs only
// its successor, as a decoder's does; after junk between frames, more.
constexpr int trustedAtStart = 2;
constexpr int trustedAfterJunk = 3;

// kbit/s by [MPEG-2 or 2.5][layer - 1][index]; index 0 (free format) is not supported.
constexpr int16_t kbps[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
constexpr int32_t mpeg1Rates[3] = {44100, 48000, 32000};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool DecodeHeader(uint32_t word, FrameHeader& h) {
    const uint32_t version = word >> 19 & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const uint32_t layerBits = word >> 17 & 3;
    const uint32_t bitrate = word >> 12 & 15, rateIndex = word >> 10 & 3;
    if ((word & syncMask) != syncMask || version == 1 || layerBits == 0 || bitrate == 0 ||
        bitrate == 15 || rateIndex == 3)
        return false;
    const int32_t lsf = version == 3 ? 0 : 1;
    const int32_t layer = 4 - int32_t(layerBits);
    const int32_t padding = int32_t(word >> 9 & 1);
    const bool mono = (word >> 6 & 3) == 3;
    const bool crc = (word >> 16 & 1) == 0;
    const int32_t bitsPerSecond = kbps[lsf][layer - 1][bitrate] * 1000;
    h.stream = word & streamMask;
    h.rate = mpeg1Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    if (layer == 1) {
        h.samples = 384;
        h.bytes = (12 * bitsPerSecond / h.rate + padding) * 4;
    } else {
        h.samples = layer == 3 && lsf ? 576 : 1152;
        h.bytes = h.samples / 8 * bitsPerSecond / h.rate + padding;
    }
    const int32_t sideInfo = lsf ? (mono ? 9 : 17) : (mono ? 17 : 32);
    h.infoAt = layer == 3 ? 4 + (crc ? 2 : 0) + sideInfo : 0;
    return true;
}

bool HeaderAt(const uint8_t* bytes, size_t size, size_t at, FrameHeader& h) {
    return at <= size && size - at >= 4 && DecodeHeader(BigEndian32(bytes + at), h);
}

// Past the ID3v2 tags at the start: "ID3", version, flags, a 28-bit size in 7-bit bytes, and
// a footer of 10 more bytes when flag 0x10 says so.
size_t SkipId3v2(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    while (size - at >= 10 && std::memcmp(bytes + at, "ID3", 3) == 0) {
        const uint8_t* p = bytes + at;
        if (p[3] == 0xFF || p[4] == 0xFF || (p[6] | p[7] | p[8] | p[9]) & 0x80)
            break;
        const size_t tag = 10 +
                           (size_t(p[6]) << 21 | size_t(p[7]) << 14 | size_t(p[8]) << 7 | p[9]) +
                           (p[5] & 0x10 ? 10 : 0);
        if (tag > size - at)
            return size;
        at += tag;
    }
    return at;
}

// Whether a stream (`stream`, or any when 0) resumes at `at`: a whole frame, then frames of the
// same stream one after another, `trusted` in all or up to the end of the bytes, where the last
// may be cut short. `first` gets the first.
bool StreamResumesAt(const uint8_t* bytes, size_t size, size_t at, uint32_t stream, int trusted,
                     FrameHeader& first) {
    if (!HeaderAt(bytes, size, at, first) || size_t(first.bytes) > size - at ||
        (stream != 0 && first.stream != stream))
        return false;
    FrameHeader next = first;
    for (int chained = 1; chained < trusted; ++chained) {
        at += size_t(next.bytes);
        if (size - at < 4)
            return true;
        if (!HeaderAt(bytes, size, at, next) || next.stream != first.stream)
            return false;
        if (size_t(next.bytes) > size - at)
            return true;
    }
    return true;
}

// Where the stream resumes within `limit` bytes of `at`, or false.
bool Resync(const uint8_t* bytes, size_t size, size_t& at, size_t limit, uint32_t stream,
            int trusted, FrameHeader& first) {
    const size_t end = size - at > limit ? at + limit : size;
    for (; at < end; ++at)
        if (StreamResumesAt(bytes, size, at, stream, trusted, first))
            return true;
    return false;
}
// The info frame encoders put first in Layer III streams: "Xing" or "Info", flags, the frame
// count, the byte count, a seek table and a quality, then the LAME tag with the encoder delay
// and padding in 12 bits each. The frame holds no audio.
StreamInfo ReadInfoFrame(const uint8_t* frame, size_t available, const FrameHeader& h) {
    StreamInfo info;
    size_t at = size_t(h.infoAt);
    const size_t end = std::min(available, size_t(h.bytes));
    if (at == 0 || at + 8 > end ||
        (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0))
        return info;
    info.present = true;
    const uint32_t flags = BigEndian32(frame + at + 4);
    at += 8;
    if (flags & 1) {
        if (at + 4 > end)
            return info;
        info.frames = BigEndian32(frame + at);
        at += 4;
    }
    at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    // Encoder name (9), revision and method, low-pass, peak (4), two gains (2 + 2), flags,
    // bit rate, then delay and padding.
    constexpr size_t delayAt = 21;
    if (at + delayAt + 3 > end || frame[at] == 0)
        return info;
    const uint8_t* p = frame + at + delayAt;
    info.delay = p[0] << 4 | p[1] >> 4;
    info.padding = (p[1] & 0x0F) << 8 | p[2];
    return info;
}

// The samples of the whole frames from `at` on, as a decoder counts them: every valid frame
// counts, of whichever sample rate. Junk between frames (damage, a stray tag) is skipped where
// the stream resumes soon enough after it; the stream ends at a frame cut short, at the end of
// the bytes, and at junk the stream does not resume after (an ID3v1 tag, trailing text).
int64_t CountSamples(const uint8_t* bytes, size_t size, size_t at, uint32_t stream) {
    int64_t samples = 0;
    FrameHeader h;
    while (size - at >= 4) {
        if (!HeaderAt(bytes, size, at, h) || size_t(h.bytes) > size - at) {
            if (!Resync(bytes, size, ++at, maxJunkBetween, stream, trustedAfterJunk, h))
                break;
        }
        samples += h.samples;
        at += size_t(h.bytes);
    }
    return samples;
}

} // namespace

bool Mp3LengthRead(const uint8_t* bytes, size_t size, Mp3Length& length) {
    if (bytes == nullptr)
        size = 0;
    size_t at = SkipId3v2(bytes, size);
    FrameHeader first;
    if (!Resync(bytes, size, at, maxJunk, 0, trustedAtStart, first))
        return false;
    const StreamInfo info = ReadInfoFrame(bytes + at, size - at, first);
    if (info.present)
        at += size_t(first.bytes);
    // A decoder finds nothing to play without an audio frame. The encoder's delay and padding
    // are cut only when its frame count is believable: not more than the file holds; a cut
    // longer than the stream leaves nothing that plays either.
    const int64_t samples = CountSamples(bytes, size, at, first.stream);
    if (samples == 0)
        return false;
    const bool gapless = info.frames > 0 && info.frames * first.samples <= samples;
    length.rate = first.rate;
    length.samples = gapless ? samples - info.delay - info.padding : samples;
    return length.samples >= 0;
}

int64_t Mp3LengthMs(const Mp3Length& length) {
    return length.rate > 0 ? length.samples * 1000 / length.rate : 0;
}
