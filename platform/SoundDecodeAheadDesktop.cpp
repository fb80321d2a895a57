// libmpg123 decodes on a thread of its own into a ring that one output thread reads. One writer
// and one reader, each owning its own counter: the ring needs no lock.
#include "platform/SoundDecodeAhead.h"

#include "platform/Sound.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

struct SoundDecodeAhead {
    mpg123_handle* decoder = nullptr;
    int64_t lengthFrames = 0;
    std::vector<uint8_t> ring; // capacityFrames frames; frame n sits at n % capacityFrames
    int64_t capacityFrames = 0;
    std::atomic<int64_t> written{0}; // frames decoded into the ring since the start
    std::atomic<int64_t> read{0};    // frames read out of it
    std::atomic<bool> decodedAll{false};
    std::atomic<bool> stop{false};
    bool started = false;
    std::thread thread;
    std::vector<uint8_t> chunk; // the decoder's output before it goes into the ring
};

namespace {

constexpr int32_t ringSeconds = 2;
constexpr int64_t chunkFrames = 4096;
// Decoding runs at a hundred times real time or more: a full ring is checked on rarely.
constexpr auto fullRingWait = std::chrono::milliseconds(20);

// Decodes up to one chunk; `stopped` when the decoder stops, for whatever reason.
int64_t DecodeChunk(SoundDecodeAhead* d, bool& stopped) {
    int64_t got = 0;
    stopped = false;
    while (got < chunkFrames && !stopped) {
        size_t bytes = 0;
        const int result = mpg123_read(d->decoder, d->chunk.data() + got * soundBytesPerFrame,
                                       size_t(chunkFrames - got) * soundBytesPerFrame, &bytes);
        got += int64_t(bytes) / soundBytesPerFrame;
        if (result == MPG123_NEW_FORMAT)
            continue;
        stopped = result != MPG123_OK || bytes == 0;
    }
    return got;
}

void CopyIntoRing(SoundDecodeAhead* d, int64_t at, const uint8_t* from, int64_t frames) {
    const int64_t start = at % d->capacityFrames;
    const int64_t first = std::min(frames, d->capacityFrames - start);
    std::memcpy(d->ring.data() + start * soundBytesPerFrame, from,
                size_t(first) * soundBytesPerFrame);
    std::memcpy(d->ring.data(), from + first * soundBytesPerFrame,
                size_t(frames - first) * soundBytesPerFrame);
}

// Decodes one chunk into the ring if a whole chunk fits; false once the decoder has stopped.
// decodedAll is published after the last frames, so a reader that sees it has seen them too.
bool DecodeOnce(SoundDecodeAhead* d) {
    const int64_t at = d->written.load(std::memory_order_relaxed);
    if (d->capacityFrames - (at - d->read.load(std::memory_order_acquire)) < chunkFrames)
        return true;
    bool stopped = false;
    const int64_t frames = DecodeChunk(d, stopped);
    CopyIntoRing(d, at, d->chunk.data(), frames);
    d->written.store(at + frames, std::memory_order_release);
    if (stopped)
        d->decodedAll.store(true, std::memory_order_release);
    return !stopped;
}

bool RingFull(SoundDecodeAhead* d) {
    return d->capacityFrames - (d->written - d->read) < chunkFrames;
}

void DecodeLoop(SoundDecodeAhead* d) {
    while (!d->stop) {
        if (RingFull(d))
            std::this_thread::sleep_for(fullRingWait);
        else if (!DecodeOnce(d))
            return;
    }
}

int32_t OpenDecoder(const char* path, int32_t mixRate, mpg123_handle*& decoder) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady)
        return SoundErrorInit;
    decoder = mpg123_new(nullptr, nullptr);
    if (!decoder)
        return SoundErrorMemory;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(decoder, MPG123_PREFRAMES, 12, 0);
    mpg123_format_none(decoder);
    if (mpg123_format(decoder, mixRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return SoundErrorFormat;
    if (mpg123_open(decoder, path) != MPG123_OK)
        return SoundErrorFile;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK)
        return SoundErrorFormat;
    return SoundErrorNone;
}

} // namespace

int32_t SoundDecodeAheadOpen(const char* path, int32_t mixRate, SoundDecodeAhead*& result) {
    mpg123_handle* decoder = nullptr;
    int32_t code = OpenDecoder(path, mixRate, decoder);
    // The scan reads frame headers only; it gives the exact length for the silent clock.
    off_t length = -1;
    if (code == SoundErrorNone && mpg123_scan(decoder) == MPG123_OK)
        length = mpg123_length(decoder);
    if (code == SoundErrorNone && length < 0)
        code = SoundErrorFormat;
    if (code != SoundErrorNone) {
        mpg123_delete(decoder);
        return code;
    }
    auto* d = new SoundDecodeAhead;
    d->decoder = decoder;
    d->lengthFrames = length;
    d->capacityFrames = int64_t(mixRate) * ringSeconds;
    d->ring.resize(size_t(d->capacityFrames) * soundBytesPerFrame);
    d->chunk.resize(size_t(chunkFrames) * soundBytesPerFrame);
    result = d;
    return SoundErrorNone;
}

int64_t SoundDecodeAheadLength(const SoundDecodeAhead* decoder) {
    return decoder->lengthFrames;
}

// The scan has indexed every frame header, so the seek lands on the exact sample.
bool SoundDecodeAheadSeek(SoundDecodeAhead* d, int64_t frame) {
    if (d->started || frame < 0 || frame > d->lengthFrames)
        return false;
    return mpg123_seek(d->decoder, off_t(frame), SEEK_SET) == off_t(frame);
}

// Half the ring before the output starts: the thread then has a second to get going.
void SoundDecodeAheadStart(SoundDecodeAhead* d) {
    if (d->started)
        return;
    d->started = true;
    while (d->written < d->capacityFrames / 2 && DecodeOnce(d)) {
    }
    if (!d->decodedAll)
        d->thread = std::thread(DecodeLoop, d);
}

int64_t SoundDecodeAheadRead(SoundDecodeAhead* d, void* out, int64_t frames, bool& finished) {
    const bool decodedAll = d->decodedAll.load(std::memory_order_acquire);
    const int64_t written = d->written.load(std::memory_order_acquire);
    const int64_t at = d->read.load(std::memory_order_relaxed);
    const int64_t count = std::min(frames, written - at);
    const int64_t start = at % d->capacityFrames;
    const int64_t first = std::min(count, d->capacityFrames - start);
    auto* to = static_cast<uint8_t*>(out);
    std::memcpy(to, d->ring.data() + start * soundBytesPerFrame,
                size_t(first) * soundBytesPerFrame);
    std::memcpy(to + first * soundBytesPerFrame, d->ring.data(),
                size_t(count - first) * soundBytesPerFrame);
    d->read.store(at + count, std::memory_order_release);
    finished = decodedAll && at + count == written;
    return count;
}

void SoundDecodeAheadClose(SoundDecodeAhead* d) {
    d->stop = true;
    if (d->thread.joinable())
        d->thread.join();
    mpg123_delete(d->decoder);
    delete d;
}
