/*
 * Synthesizes a 440 Hz tone, encodes it in memory with LAME and can write the bytes to a file. The
 * encoder must live until the info frame has been fetched, because that frame is filled in only
 * after the flush.
 */
#include "support/ToneMp3.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <cstring>

std::vector<uint8_t> EncodeToneMp3(int32_t frames, int32_t rate, int32_t channels,
                                   ToneEncoding encoding) {
    // A swell and a fade, so that a variable bit rate varies.
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (int32_t i = 0; i < frames; ++i) {
        const double loudness = encoding.vbr ? std::sin(i * M_PI / frames) : 1;
        for (int32_t c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] =
                int16_t(8000 * loudness * std::sin(i * 2 * M_PI * 440 / rate));
    }

    lame_global_flags* encoder = lame_init();
    lame_set_in_samplerate(encoder, rate);
    // Fixed to the input rate, as LAME may otherwise choose to resample.
    lame_set_out_samplerate(encoder, rate);
    lame_set_num_channels(encoder, channels);
    lame_set_mode(encoder, channels == 1 ? MONO : JOINT_STEREO);
    if (encoding.vbr) {
        lame_set_VBR(encoder, vbr_default);
        lame_set_VBR_quality(encoder, 4);
    } else {
        lame_set_brate(encoder, 128);
    }
    lame_set_quality(encoder, 7);
    lame_set_bWriteVbrTag(encoder, encoding.infoFrame ? 1 : 0);
    lame_init_params(encoder);

    // LAME's worst case of 1.25 bytes per sample plus 7200, with 16384 to spare: 44100 frames
    // reserve 78709 bytes.
    std::vector<uint8_t> mp3(size_t(frames) * 5 / 4 + 7200 + 16384);
    int size = 0;
    // The interleaved call expects left and right pairs, so mono goes through the two-buffer call
    // with the same samples for both sides.
    if (channels == 1)
        size = lame_encode_buffer(encoder, pcm.data(), pcm.data(), frames, mp3.data(),
                                  int(mp3.size()));
    else
        size = lame_encode_buffer_interleaved(encoder, pcm.data(), frames, mp3.data(),
                                              int(mp3.size()));
    // The encoder holds back its last samples; the flush appends them behind the bytes already
    // written.
    size += lame_encode_flush(encoder, mp3.data() + size, int(mp3.size()) - size);
    mp3.resize(size_t(size));

    // The first frame was left empty for the info frame, which only now knows the length.
    uint8_t tag[4096];
    size_t tagSize = encoding.infoFrame ? lame_get_lametag_frame(encoder, tag, sizeof tag) : 0;
    if (tagSize > 0 && tagSize <= mp3.size())
        std::memcpy(mp3.data(), tag, tagSize);
    lame_close(encoder);
    return mp3;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // An empty vector may hand out a null pointer, which fwrite must not get.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports buffered data that could not be written.
    return std::fclose(file) == 0 && ok;
}
