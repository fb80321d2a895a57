/*
 * Feeds frames to a succession of encoder processes and joins their files at the end. Write opens
 * an encoder when none takes frames and, once a chunk has restartEvery frames, Retire lets it
 * flush in the background. Start must come first; Finish or Abort ends the encoders and removes
 * the folder.
 */
#include "capture/Chunks.h"

#include "shell/CaptureOptions.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

bool OpenEncoder(ChunkedVideo& v, std::string& error) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06zu.%s", v.files.size(),
                  v.format.lossless ? "mkv" : "mp4");
    v.files.push_back({v.folder + name, 0});
    return v.encoding.Open(EncoderArguments(v.format, v.files.back().path), error);
}

// The previous chunk's encoder must end before this one finishes in the background: at most two
// run, the one taking frames and the one flushing.
bool Retire(ChunkedVideo& v, std::string& error) {
    if (!v.flushing.Close(error))
        return false;
    // Closing the pipe is the end of input the encoder waits for before it writes out the rest;
    // the process itself stays in `flushing` for a later Close.
    close(v.encoding.fd);
    v.encoding.fd = -1;
    v.flushing = v.encoding;
    v.encoding = VideoPipe{};
    return true;
}

void RemoveChunks(ChunkedVideo& v) {
    std::error_code ignored;
    std::filesystem::remove_all(v.folder, ignored);
}

} // namespace

bool ChunkedVideo::Start(const VideoFormat& f, const std::string& chunkFolder, std::string& error) {
    format = f;
    folder = chunkFolder;
    restartEvery = f.lossless ? 0 : ChunkFrames(f.fps, false);
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    if (OpenEncoder(*this, error))
        return true;
    RemoveChunks(*this);
    return false;
}

bool ChunkedVideo::Write(const uint8_t* rgb, size_t bytes, std::string& error) {
    // After Retire no encoder is open, so the next one starts with the next frame; a video ending
    // exactly on a chunk border gets no empty file.
    if (encoding.pid < 0 && !OpenEncoder(*this, error))
        return false;
    if (!encoding.Write(rgb, bytes, error))
        return false;
    const int64_t frames = ++files.back().frames;
    return restartEvery == 0 || frames < restartEvery || Retire(*this, error);
}

bool ChunkedVideo::Finish(const std::string& out, const Soundtrack& sound,
                          const std::vector<std::string>& metadata, std::string& error) {
    const bool encoded = (encoding.pid < 0 || Retire(*this, error)) && flushing.Close(error);
    const bool muxed =
        encoded && MuxPieces(files, format.fps, out, sound, format.lossless, metadata, error);
    RemoveChunks(*this);
    return muxed;
}

void ChunkedVideo::Abort() {
    encoding.Abort();
    flushing.Abort();
    RemoveChunks(*this);
}
