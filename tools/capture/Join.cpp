/*
 * Joins separately rendered parts of a video into one file by running ffprobe and ffmpeg as child
 * processes. JoinParts reads and decodes each part, checks that the parts share their settings and
 * cover the frame range without gap or overlap, then has MuxPieces copy the video and encode the
 * sound into a temporary file. That file is decoded again, and published under its final name only
 * when its frame count and sound length agree with the parts. PartSettingsTag and PartPlaceTag
 * write the text that ReadPart scans, so both sides must change together.
 */
#include "capture/Join.h"

#include "capture/SafeOutput.h"
#include "capture/Spawn.h"
#include "capture/StopSignal.h"
#include "shell/CaptureOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A part as its tags describe it: place k of n, holding frames begin to end, within the whole
// range first to last. Both spans include their last frame, so a length is end - begin + 1; the
// defaults 0 and -1 make an empty span.
struct Part {
    std::string path, settings;
    int32_t k = 0, n = 0;
    int64_t begin = 0, end = -1, packets = -1;
    bool lossless = false;
    int32_t fps = 0;
    int64_t first = 0, last = -1;
};

// Runs a program (no shell, its own process group) and collects its standard output (and its
// errors, withErrors); a stop signal ends it within a poll's interval. Returns its exit status,
// or -1.
int Run(const std::vector<std::string>& args, std::string* output, bool withErrors = false,
        int errorsTo = -1) {
    pid_t pid = -1;
    int fd = -1;
    if (SpawnPiped(args, STDOUT_FILENO, pid, fd, withErrors, errorsTo) != 0)
        return -1;
    char buffer[65536];
    while (StopSignal() == 0) {
        pollfd ready = {fd, POLLIN, 0};
        const int events = poll(&ready, 1, 100);
        if (events < 0 && errno != EINTR)
            break;
        // A timeout or an interrupted poll goes back to the loop condition, which is where a stop
        // signal is noticed while the child is silent.
        if (events <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Output that the caller did not ask for is still read, so the child cannot block on a
        // full pipe.
        if (output)
            output->append(buffer, static_cast<size_t>(got));
    }
    // Closed before waiting: a child that is still writing then fails on the broken pipe instead
    // of blocking forever, and waitpid can return.
    close(fd);
    int status = 0;
    for (;;) {
        if (StopSignal() != 0)
            kill(-pid, SIGKILL); // its group: what it started goes too
        const pid_t done = waitpid(pid, &status, 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
    }
    // A child killed by a signal has no exit status and gives -1, the same as one that could not
    // be started; callers tell a stop apart by asking StopSignal themselves.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a file decodes to, every frame of it. A damaged packet stops ffmpeg (-xerror), but some
// damage is only reported (FFV1's slice checksums), so any message at all is damage.
struct Decoded {
    int status = -1;
    std::string complaint; // ffmpeg's first message
    int64_t videoFrames = 0;
    int64_t audioTicks = 0; // in the audio stream's time base
    int64_t audioBase = 0;  // ticks a second
};

// Lets ffmpeg decode the file into its framecrc text, one line per frame, and counts from those
// lines. The video is mapped first and so is stream 0; the sound, when asked for, is stream 1. Run
// merges the error output into the same text, which is how complaints are found.
Decoded Decode(const std::string& path, bool sound) {
    std::vector<std::string> args = {"ffmpeg",  "-nostdin", "-hide_banner", "-v",   "error",
                                     "-xerror", "-i",       "file:" + path, "-map", "0:v:0"};
    if (sound)
        args.insert(args.end(), {"-map", "0:a:0"});
    // Each checksum line written whole, so ffmpeg's messages on the same pipe fall between them.
    args.insert(args.end(), {"-flush_packets", "1", "-f", "framecrc", "-"});
    std::string out;
    Decoded decoded;
    decoded.status = Run(args, &out, true);
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        // A line "1, 2048, 2048, 1024, ..." adds its duration, 1024, to audioTicks, while a line
        // of stream 0 counts as one frame whatever its duration. Lines starting with # are
        // headers, and the first other line that does not fit is kept as the complaint.
        long long stream = 0, dts = 0, pts = 0, duration = 0, base = 0;
        // The header "#tb 1: 1/44100" sets audioBase to 44100, so 88200 ticks are 2 seconds of
        // sound.
        if (std::sscanf(line.c_str(), "#tb 1: 1/%lld", &base) == 1)
            decoded.audioBase = base;
        else if (line[0] != '#' && std::isdigit(static_cast<unsigned char>(line[0])) &&
                 std::sscanf(line.c_str(), "%lld, %lld, %lld, %lld", &stream, &dts, &pts,
                             &duration) == 4)
            (stream == 0 ? decoded.videoFrames : decoded.audioTicks) += stream == 0 ? 1 : duration;
        else if (line[0] != '#' && decoded.complaint.empty())
            decoded.complaint = line;
    }
    return decoded;
}

// Whether every frame of the part decodes, and there are as many as its place says.
bool PartDecodes(const Part& part, std::string& error) {
    const Decoded decoded = Decode(part.path, false);
    // A stop cuts the decoding short, so the count would wrongly accuse the part of damage; no
    // error is set.
    if (StopSignal() != 0)
        return false;
    // Both ends are included: frames 100-199 are 100 frames.
    const int64_t expected = part.end - part.begin + 1;
    if (decoded.status != 0 || decoded.videoFrames != expected || !decoded.complaint.empty()) {
        error = part.path + " is damaged (" + std::to_string(decoded.videoFrames) + " of its " +
                std::to_string(expected) + " frames decode" +
                (decoded.complaint.empty() ? "" : "; ffmpeg: " + decoded.complaint) +
                "); render it again";
        return false;
    }
    return true;
}

// Whether the joined file holds every part's frames and the range's sound; `error` names the
// part where it falls short.
bool JoinedWhole(const std::string& path, const std::vector<Part>& parts, std::string& error) {
    const Decoded decoded = Decode(path, true);
    if (StopSignal() != 0)
        return false;
    int64_t expected = 0;
    for (const Part& part : parts)
        expected += part.end - part.begin + 1;
    if (decoded.status != 0 || decoded.videoFrames != expected || !decoded.complaint.empty()) {
        // Finds the part in which the decoded frames run out. With parts of 100 frames each and
        // 150 decoded, 150 is not below 100, `before` becomes 100, and 150 < 200 picks the second
        // part. If no part falls short, as when only a message was reported, the last one is
        // named.
        int64_t before = 0;
        const Part* short_ = &parts.back();
        for (const Part& part : parts) {
            if (decoded.videoFrames < before + part.end - part.begin + 1) {
                short_ = &part;
                break;
            }
            before += part.end - part.begin + 1;
        }
        error = "the joined video decodes to " + std::to_string(decoded.videoFrames) + " of " +
                std::to_string(expected) + " frames, short in " + short_->path +
                (decoded.complaint.empty() ? "" : " (ffmpeg: " + decoded.complaint + ")") +
                "; nothing was written";
        return false;
    }
    // The sound lasts as long as the frames, to within one audio frame (AAC's 1024 samples).
    const Part& one = parts.front();
    const double seconds = static_cast<double>(expected) / one.fps;
    // Without a time base for the sound its length is taken as 0, which also avoids dividing by
    // zero.
    const double heard =
        decoded.audioBase > 0 ? static_cast<double>(decoded.audioTicks) / decoded.audioBase : 0;
    // 1024 / 44100 is about 0.023 s, so 300 frames at 30 fps accept between 9.977 and 10.023 s of
    // sound.
    if (heard < seconds - 1024.0 / 44100 || heard > seconds + 1024.0 / 44100) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the joined video's sound lasts %.3f s, its %" PRId64
                      " frames %.3f s; nothing was written",
                      heard, expected, seconds);
        error = text;
        return false;
    }
    return true;
}

// The value of `key` in ffprobe's KEY=VALUE lines, tags case-insensitively (Matroska's are
// upper case).
std::string Value(const std::string& lines, const std::string& key) {
    // The first matching line wins, and a missing key gives the same empty string as an empty
    // value. Only the names from the file are lowered, so `key` must be given in lower case.
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        // Format tags come with a prefix: "TAG:OSTREL_PART=1/4 frames 0-99" is found under
        // "ostrel_part".
        if (name.rfind("TAG:", 0) == 0)
            name = name.substr(4);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == key)
            return line.substr(equals + 1);
    }
    return {};
}

// Checks run from cheap to costly: the file exists, its tags can be read, its packets match its
// span, and last every frame decodes. The later checks need begin and end from the tags.
bool ReadPart(const std::string& path, Part& part, std::string& error) {
    part.path = path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "missing part: no file " + path;
        return false;
    }
    std::string out;
    // Counting the packets reads the whole file, so a cut-off part shows.
    const int status =
        Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
             std::string("stream=nb_read_packets:format_tags=") + settingsKey + "," + placeKey,
             "-of", "default=nw=1", "file:" + path},
            &out);
    // A stop signal also ends Run with a negative status, so ffprobe is only blamed when there was
    // none.
    if (status < 0 && StopSignal() == 0) {
        error = "cannot run ffprobe: install the ffmpeg package";
        return false;
    }
    const std::string place = Value(out, placeKey);
    part.settings = Value(out, settingsKey);
    if (status != 0 || place.empty() || part.settings.empty()) {
        error = path + " is not a complete part written by ostrel-capture --part";
        return false;
    }
    int lossless = 0;
    // The place "1/4 frames 0-99" gives k = 1, n = 4, begin = 0, end = 99. Of the settings only
    // the leading fields are parsed; the rest matters only as text that CheckParts compares. A
    // frame rate below 1 is refused because times are later computed by dividing by it.
    if (std::sscanf(place.c_str(), "%" SCNd32 "/%" SCNd32 " frames %" SCNd64 "-%" SCNd64, &part.k,
                    &part.n, &part.begin, &part.end) != 4 ||
        std::sscanf(part.settings.c_str(),
                    "frames %" SCNd64 "-%" SCNd64 " fps %" SCNd32 " lossless %d", &part.first,
                    &part.last, &part.fps, &lossless) != 4 ||
        part.fps < 1) {
        error = path + ": unreadable part tags '" + place + "', '" + part.settings + "'";
        return false;
    }
    part.lossless = lossless != 0;
    part.packets = std::strtoll(Value(out, "nb_read_packets").c_str(), nullptr, 10);
    // One packet is expected per frame. A missing count parses as 0 and so fails for a part that
    // should hold frames.
    if (part.packets != part.end - part.begin + 1) {
        error = path + " holds " + std::to_string(part.packets) + " of its " +
                std::to_string(part.end - part.begin + 1) +
                " frames: it is incomplete (cut off or damaged); render it again";
        return false;
    }
    return PartDecodes(part, error);
}

// Every part made with one set of settings, each of 1..N once, covering the range in order.
bool CheckParts(std::vector<Part>& parts, std::string& error) {
    const Part& one = parts.front();
    // Holds pointers into `parts`, so it is valid only until the sort below moves the elements.
    std::map<int32_t, const Part*> byPlace;
    for (const Part& part : parts) {
        if (part.settings != one.settings) {
            error = part.path + " was made with other settings (" + part.settings + ") than " +
                    one.path + " (" + one.settings + ")";
            return false;
        }
        if (part.n != one.n) {
            error = part.path + " is a part of " + std::to_string(part.n) + ", " + one.path +
                    " of " + std::to_string(one.n);
            return false;
        }
        if (!byPlace.emplace(part.k, &part).second) {
            error = "part " + std::to_string(part.k) + "/" + std::to_string(part.n) +
                    " given twice: " + byPlace[part.k]->path + " and " + part.path;
            return false;
        }
    }
    for (int32_t k = 1; k <= one.n; ++k)
        if (!byPlace.count(k)) {
            error = "missing part " + std::to_string(k) + "/" + std::to_string(one.n) +
                    " (frames of the range not rendered)";
            return false;
        }
    // Sorts the caller's vector, which JoinParts relies on for the order of the pieces. Afterwards
    // `one` refers to whichever part came first, which is harmless as only its range is used and
    // the settings are equal by now.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.k < b.k; });
    int64_t next = one.first;
    for (const Part& part : parts) {
        // Catches gaps and overlaps alike. For a range 0-299 in parts 0-99, 100-199 and 200-299,
        // `next` runs 0, 100, 200, 300, and 300 is last + 1.
        if (part.begin != next) {
            error = part.path + " starts at frame " + std::to_string(part.begin) + ", not " +
                    std::to_string(next);
            return false;
        }
        next = part.end + 1;
    }
    if (next != one.last + 1) {
        error = "the parts end at frame " + std::to_string(next - 1) + ", the range at " +
                std::to_string(one.last);
        return false;
    }
    return true;
}

// The concat demuxer's list; each path quoted, a quote in a name closed and escaped. Each
// piece's length is given, as its file's own can be a rounded one (Matroska counts whole ms).
bool WriteList(const std::string& path, const std::vector<Piece>& pieces, int32_t fps) {
    std::ofstream list(path);
    list << "ffconcat version 1.0\n";
    for (const Piece& piece : pieces) {
        std::string quoted;
        // The path is made absolute because the concat demuxer resolves relative names against the
        // list's folder, not the working one. A name it's.mp4 is written as it'\''s.mp4 inside the
        // quotes.
        for (char c : std::filesystem::absolute(piece.path).string())
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        char duration[32];
        // 100 frames at 30 fps are written as 3.333333.
        std::snprintf(duration, sizeof duration, "%.6f", static_cast<double>(piece.frames) / fps);
        list << "file 'file:" << quoted << "'\nduration " << duration << "\n";
    }
    // The flush brings out write errors before ffmpeg reads the list; a failed open shows here
    // too, as the stream stays in its failed state.
    return static_cast<bool>(list.flush());
}

} // namespace

// CheckParts compares this text as a whole, so a setting that must agree between parts has to
// appear in it. The fields up to lossless must keep their order and wording for ReadPart. Lossless
// video records crf as -1, so that differing values of the unused setting do not make parts
// incompatible.
std::string PartSettingsTag(const VideoFormat& f, bool shutter, int64_t first, int64_t last) {
    return "frames " + std::to_string(first) + "-" + std::to_string(last) + " fps " +
           std::to_string(f.fps) + " lossless " + std::to_string(f.lossless ? 1 : 0) + " size " +
           std::to_string(f.width) + "x" + std::to_string(f.height) + " supersample " +
           std::to_string(f.supersample) + " crf " + std::to_string(f.lossless ? -1 : f.crf) +
           " shutter " + std::to_string(shutter ? 1 : 0) + " chunk " +
           std::to_string(ChunkFrames(f.fps, f.lossless));
}

// Part 1 of 4 gives "1/4 frames 0-99", the pattern ReadPart scans; `end` is the last frame, not
// one past it.
std::string PartPlaceTag(int32_t k, int32_t n, int64_t begin, int64_t end) {
    return std::to_string(k) + "/" + std::to_string(n) + " frames " + std::to_string(begin) + "-" +
           std::to_string(end);
}

bool MuxPieces(const std::vector<Piece>& pieces, int32_t fps, const std::string& out,
               const Soundtrack& sound, bool lossless, const std::vector<std::string>& metadata,
               std::string& error) {
    const std::string list = out + ".list";
    if (!WriteList(list, pieces, fps)) {
        std::remove(list.c_str());
        error = "cannot write " + list;
        return false;
    }
    // "-safe 0" makes the concat demuxer accept the list's absolute paths, and "-y" overwrites
    // without a question that could not be answered with "-nostdin".
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                     "-y",     "-f",           "concat",    "-safe", "0",
                                     "-i",     "file:" + list};
    // -ss and -t stand before their -i, so they cut the soundtrack and leave the video alone.
    if (!sound.path.empty())
        args.insert(args.end(),
                    {"-ss", sound.start, "-t", sound.length, "-i", "file:" + sound.path});
    // Dropping the inputs' metadata keeps the tags of a part out of the result; only the tags in
    // `metadata` are then set. The video is copied, not encoded again.
    args.insert(args.end(), {"-map", "0:v", "-map_metadata", "-1", "-c:v", "copy"});
    if (!sound.path.empty())
        args.insert(args.end(), {"-map", "1:a"});
    if (!sound.path.empty())
        for (const std::string& arg : AudioEncoder(lossless))
            args.push_back(arg);
    for (const std::string& tag : metadata)
        args.insert(args.end(), {"-metadata", tag});
    for (const std::string& arg : Container(lossless))
        args.push_back(arg);
    // The output name comes last because ffmpeg applies the options before it to that file.
    args.push_back("file:" + out);
    // ffmpeg ends with 0 when it cannot finish the file (a full disk at the index): at this
    // log level, anything it says is an error, and its last line is the cause.
    const int log = ErrorLog();
    const int status = Run(args, nullptr, false, log);
    const std::string said = PassOnErrors(log);
    std::remove(list.c_str());
    if (StopSignal() != 0)
        return false;
    if (status < 0)
        error = "cannot run ffmpeg: install the ffmpeg package";
    else if (status != 0)
        error = "ffmpeg failed joining the video (exit status " + std::to_string(status) + ")" +
                (said.empty() ? "" : ": " + said);
    else if (!said.empty())
        error = "ffmpeg could not finish the video: " + said;
    // An exit status of 0 is not enough: any message also makes the result a failure.
    return status == 0 && said.empty();
}

bool JoinParts(const std::string& out, const std::vector<std::string>& paths,
               const std::string& audioPath, std::string& error) {
    // The parts count as inputs beside the program's own, so the output name is checked against
    // both before anything is written.
    std::vector<std::string> inputs = ProgramInputs();
    inputs.insert(inputs.end(), paths.begin(), paths.end());
    error = OutputProblem(out, inputs, false);
    if (!error.empty()) {
        error = "refusing to write " + error;
        return false;
    }
    RemoveStaleTemporaries(out);
    if (!CanWriteBeside(out, error))
        return false;
    std::vector<Part> parts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        if (!ReadPart(paths[i], parts[i], error))
            return false;
    if (!CheckParts(parts, error))
        return false;
    // CheckParts has made sure that the parts share their settings, so the first one speaks for
    // all.
    const std::string extension = parts[0].lossless ? ".mkv" : ".mp4";
    // The length is tested first because a name shorter than four characters would put the pointer
    // before its start. Case is ignored: Film.MP4 passes.
    if (out.size() < 4 || strcasecmp(out.c_str() + out.size() - 4, extension.c_str()) != 0) {
        error = "the parts are " + std::string(parts[0].lossless ? "Matroska" : "MP4") +
                ": name the joined video " + extension + ", not " + out;
        return false;
    }

    const std::string temporary = TemporaryBeside(out);
    // The soundtrack from the first frame's exact time, as one run of the range muxes it.
    const Part& one = parts[0];
    // A range of frames 900-1199 at 30 fps starts at 30.000000 and lasts 10.000000 seconds.
    char start[32], length[32];
    std::snprintf(start, sizeof start, "%.6f", static_cast<double>(one.first) / one.fps);
    std::snprintf(length, sizeof length, "%.6f",
                  static_cast<double>(one.last - one.first + 1) / one.fps);
    std::vector<Piece> pieces;
    // The parts are in order of k since CheckParts, and the pieces play in this order.
    for (const Part& part : parts)
        pieces.push_back({part.path, part.end - part.begin + 1});
    std::fprintf(stderr, "joining %zu parts into %s (as %s until complete)\n", parts.size(),
                 out.c_str(), temporary.c_str());
    if (!MuxPieces(pieces, one.fps, temporary, {audioPath, start, length}, one.lossless, {},
                   error)) {
        // MuxPieces leaves its output behind on failure or a stop, so it is removed here.
        std::remove(temporary.c_str());
        return false;
    }
    // ffmpeg stops at a packet it cannot read and still exits 0: count what was written.
    if (!JoinedWhole(temporary, parts, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    // Reached only after the temporary file has been decoded and found whole, so earlier failures
    // never publish a partial video as `out`.
    return Publish(temporary, out, error);
}
