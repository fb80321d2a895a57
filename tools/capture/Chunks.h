// A video encoded in fixed chunks, each by an encoder of its own, then muxed with its sound:
// however a range is split into parts, its chunks and so its bytes are the same.
#pragma once

#include "capture/Join.h"
#include "capture/VideoPipe.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChunkedVideo {
    VideoFormat format;
    std::string folder;           // the chunks' files, removed at the end
    int64_t restartEvery = 0;     // frames per encoder; 0: one encoder for all
    std::vector<Piece> files;     // the last one is the current encoder's
    VideoPipe encoding, flushing; // the encoder taking frames; the one finishing the last chunk

    // Makes the chunks' folder and starts the first encoder.
    bool Start(const VideoFormat& f, const std::string& chunkFolder, std::string& error);
    bool Write(const uint8_t* rgb, size_t bytes, std::string& error);
    // Ends the encoders, muxes the chunks into `out` and removes them; false with `error`.
    bool Finish(const std::string& out, const Soundtrack& sound,
                const std::vector<std::string>& metadata, std::string& error);
    // Ends the encoders at once and removes the chunks.
    void Abort();
};
