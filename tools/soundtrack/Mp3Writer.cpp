/*
 * Encodes two float channels to a constant-bit-rate MP3 file with LAME. The settings are fixed
 * before lame_init_params, the samples go through in chunks, a flush brings out what the encoder
 * still holds, and the tag frame at the start of the file is rewritten last.
 */
#include "Mp3Writer.h"

#include "SynthVoices.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Both deleters let every early return close the encoder and the file.
struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct FileDeleter {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

std::string WriteMp3(const char* path, const std::vector<float>& left,
                     const std::vector<float>& right, int kilobitsPerSecond, int quality) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        return "lame_init failed";
    }
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_brate(lame.get(), kilobitsPerSecond);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), quality);
    // The information tag holds only lengths, delays and checksums of this very stream;
    // replay-gain analysis stays off so nothing else goes into it.
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_findReplayGain(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        return "lame_init_params failed";
    }

    // Opening with "wb" empties an existing file, so this waits until the encoder has accepted its
    // settings.
    std::unique_ptr<FILE, FileDeleter> file(std::fopen(path, "wb"));
    if (!file) {
        return std::string("cannot create ") + path;
    }
    const int chunk = 8192;
    // LAME's worst case for a call is 1.25 bytes a sample plus 7200, here 10240 + 7200 = 17440.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    // The left channel sets the length, so the right one must be at least as long.
    int total = static_cast<int>(left.size());
    for (int at = 0; at < total; at += chunk) {
        int count = std::min(chunk, total - at);
        int bytes =
            lame_encode_buffer_ieee_float(lame.get(), left.data() + at, right.data() + at, count,
                                          buffer.data(), static_cast<int>(buffer.size()));
        // Zero bytes is no error: LAME may hold samples back until a frame is full.
        if (bytes < 0 || std::fwrite(buffer.data(), 1, bytes, file.get()) != size_t(bytes)) {
            return "encoding failed";
        }
    }
    int bytes = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0 || std::fwrite(buffer.data(), 1, bytes, file.get()) != size_t(bytes)) {
        return "flushing failed";
    }
    // The tag frame was written blank at the start; fill it in now that the lengths are known.
    size_t tagBytes = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    if (tagBytes > 0) {
        if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
            std::fwrite(buffer.data(), 1, tagBytes, file.get()) != tagBytes) {
            return "writing the information tag failed";
        }
    }
    // The deleter drops the result of fclose, so buffered write errors have to surface here.
    if (std::fflush(file.get()) != 0) {
        return "writing failed";
    }
    return "";
}
