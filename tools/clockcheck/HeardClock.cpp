// Compares the program's clock with what was heard. Inputs: the soundtrack, a recording of the
// output with the monotonic time of its blocks (ostrel_record_monitor), and the program's
// standard error under OSTREL_TRACE_CLOCK=1 (lines "µs t" and "frame ...", nothing else).
//
// 1. When each recorded frame was heard: a block's last frame is played at most one block after
//    the block arrives (the recorder's tiny blocks keep the sink's render-ahead to one block);
//    the least delayed blocks place the recording on the monotonic clock.
// 2. Which music frame each stretch of the recording holds: windows of 4096 frames matched
//    against the decoded soundtrack by normalised cross-correlation, first near the previous
//    window's offset, else (at the start, or after a dropout) across a second either side of
//    where the trace says the music is. Where the offset changes (a dropout), the stretches
//    either side are followed block by block to the dropout's edges; during the gap the music
//    heard stands where it stopped.
// 3. For every traced frame inside the recording: the music ms heard at its time, and the
//    difference t - heard (positive: the pictures run ahead of the sound).
//
// usage: ostrel_heard_clock SOUNDTRACK.mp3 RECORDING.raw RECORDING.stamps TRACE TOLERANCE_MS
//        [TABLE.csv]
// Prints the statistics; exits 1 if a traced frame is off by more than TOLERANCE_MS or their
// median by more than half of it, if the trace holds a line of anything else, or if too little
// could be matched or compared.
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t rate = 44100;
constexpr int64_t window = 4096;
constexpr int64_t decimation = 8;
constexpr double matched = 0.9;            // normalised correlation of a window that matches
constexpr double silentRms = 200;          // windows quieter than this (L+R) are not matched
constexpr int64_t nearSearch = rate / 100; // 10 ms either side of the previous offset
constexpr int64_t wideSearch = rate;       // a second either side of the trace's position
// Coverage asked of a run. Measured in plain runs: every window with sound matched (167 of 167)
// and every traced frame compared (883 of 883); 90% leaves room for the frames of a dropout.
constexpr double minimumWindowsMatched = 0.9;
constexpr double minimumFramesCompared = 0.9;

struct TraceLine {
    int64_t us;
    int32_t t;
};

struct Stamp {
    int64_t us, frames;
};

// One matched window: recording frame `at` holds music frame at - offset.
struct Match {
    int64_t at, offset;
    double correlation;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "ostrel_heard_clock: %s\n", message.c_str());
    std::exit(1);
}

// L+R of each frame of 16-bit stereo.
std::vector<float> Mono(const std::vector<int16_t>& stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = float(stereo[2 * i]) + float(stereo[2 * i + 1]);
    return mono;
}

std::vector<float> DecodeSoundtrack(const char* path) {
    mpg123_init();
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(decoder, path) != MPG123_OK)
        Fail(std::string("cannot open ") + path);
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(65536);
    for (;;) {
        size_t bytes = 0;
        const int result = mpg123_read(decoder, chunk.data(), chunk.size() * 2, &bytes);
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + bytes / 2);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(decoder);
    return Mono(samples);
}

std::vector<float> ReadRecording(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Fail(std::string("cannot read ") + path);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return Mono(samples);
}

std::vector<Stamp> ReadStamps(const char* path) {
    std::ifstream file(path);
    std::vector<Stamp> stamps;
    Stamp s{};
    while (file >> s.us >> s.frames)
        stamps.push_back(s);
    if (stamps.empty())
        Fail(std::string("no stamps in ") + path);
    return stamps;
}

// Every line must be a frame's "µs t": anything else on standard error is a fault of its own.
std::vector<TraceLine> ReadTrace(const char* path) {
    std::ifstream file(path);
    const std::regex line("^([0-9]+) (-?[0-9]+)$");
    std::vector<TraceLine> trace;
    std::string text;
    int32_t foreign = 0;
    while (std::getline(file, text)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            trace.push_back({std::stoll(m[1]), int32_t(std::stol(m[2]))});
        } else if (text.rfind("frame ", 0) == 0) {
            // the frame's own line, after the reading it was drawn for
        } else if (++foreign <= 5) {
            std::fprintf(stderr, "not a trace line: %s\n", text.c_str());
        }
    }
    if (foreign)
        Fail(std::to_string(foreign) + " lines on standard error that are not the trace's");
    if (trace.empty())
        Fail("the trace is empty");
    return trace;
}

// When the recording's frames were heard. The monitor's fragment sets the null sink's latency:
// the sink renders at most one block ahead of playing it, and the monitor passes on what it
// renders. So a block's last frame is played at most one block after the block arrives, and in
// each half second the least delayed block tells when frame 0 would have been heard at the rate
// of that stretch; between stretches the estimate is interpolated.
// Piecewise, because a null sink does not play at exactly its nominal rate (its clock rounds
// each tiny block's length down to a µs: some hundred parts per million fast).
class RecordingClock {
  public:
    explicit RecordingClock(const std::vector<Stamp>& stamps) {
        const int64_t stretch = rate / 2;
        const double blockUs =
            stamps.size() < 2 ? 0 : double(stamps[1].frames - stamps[0].frames) * 1e6 / rate;
        size_t i = 0;
        while (i < stamps.size()) {
            const int64_t first = stamps[i].frames;
            double start = std::numeric_limits<double>::max();
            for (; i < stamps.size() && stamps[i].frames - first < stretch; ++i)
                start = std::min(start, StartOf(stamps[i]) + blockUs);
            points.push_back({double(first + stretch / 2), start});
        }
    }

    // The monotonic µs at which recording frame n was heard.
    double UsOf(double n) const { return n * 1e6 / rate + StartAt(n); }

    // The recording frame heard at a monotonic µs.
    double FrameAt(double us) const {
        double n = (us - points.front().start) * rate / 1e6;
        for (int i = 0; i < 3; ++i)
            n = (us - StartAt(n)) * rate / 1e6;
        return n;
    }

  private:
    struct Point {
        double frame, start;
    };
    std::vector<Point> points;

    static double StartOf(const Stamp& s) { return double(s.us) - double(s.frames) * 1e6 / rate; }

    double StartAt(double n) const {
        auto after = std::lower_bound(points.begin(), points.end(), n,
                                      [](const Point& p, double v) { return p.frame < v; });
        if (after == points.begin())
            return after->start;
        if (after == points.end())
            return points.back().start;
        const Point& before = *(after - 1);
        const double f = (n - before.frame) / (after->frame - before.frame);
        return before.start + f * (after->start - before.start);
    }
};

// The trace's t at a monotonic time, between the frames around it.
double TraceAt(const std::vector<TraceLine>& trace, double us) {
    auto after = std::lower_bound(trace.begin(), trace.end(), us,
                                  [](const TraceLine& l, double v) { return double(l.us) < v; });
    if (after == trace.begin())
        return after->t;
    if (after == trace.end())
        return trace.back().t;
    const TraceLine& before = *(after - 1);
    const double f = (us - double(before.us)) / double(after->us - before.us);
    return before.t + f * (after->t - before.t);
}

double Correlation(const float* a, const float* b, int64_t n, int64_t stride = 1) {
    double ab = 0, aa = 0, bb = 0;
    for (int64_t i = 0; i < n; i += stride) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

std::vector<float> Decimate(const std::vector<float>& in) {
    std::vector<float> out(in.size() / decimation);
    for (size_t k = 0; k < out.size(); ++k)
        for (int64_t i = 0; i < decimation; ++i)
            out[k] += in[k * decimation + i];
    return out;
}

struct Signals {
    std::vector<float> track, recording, trackCoarse, recordingCoarse;
};

// The best music frame for the window at `at` among [from, to], on every `step`-th frame.
Match Best(const Signals& s, int64_t at, int64_t from, int64_t to) {
    Match best{at, 0, -1};
    const int64_t last = int64_t(s.track.size()) - window;
    for (int64_t m = std::max<int64_t>(0, from); m <= std::min(to, last); ++m) {
        const double c = Correlation(&s.recording[at], &s.track[m], window);
        if (c > best.correlation)
            best = {at, at - m, c};
    }
    return best;
}

// Coarse on the decimated signals across [from, to], then exact around the coarse best.
Match WideBest(const Signals& s, int64_t at, int64_t from, int64_t to) {
    const int64_t n = window / decimation;
    const int64_t last = int64_t(s.trackCoarse.size()) - n;
    const int64_t a = at / decimation;
    double best = -1;
    int64_t bestM = 0;
    for (int64_t m = std::max<int64_t>(0, from / decimation); m <= std::min(to / decimation, last);
         ++m) {
        const double c = Correlation(&s.recordingCoarse[a], &s.trackCoarse[m], n);
        if (c > best) {
            best = c;
            bestM = m * decimation + (at - a * decimation);
        }
    }
    return Best(s, at, bestM - 2 * decimation, bestM + 2 * decimation);
}

double Rms(const float* a, int64_t n) {
    double sum = 0;
    for (int64_t i = 0; i < n; ++i)
        sum += double(a[i]) * a[i];
    return std::sqrt(sum / double(n));
}

// The recording's windows loud enough to be matched.
int64_t SoundWindows(const Signals& s) {
    int64_t count = 0;
    for (int64_t at = 0; at + window <= int64_t(s.recording.size()); at += window)
        count += Rms(&s.recording[at], window) >= silentRms;
    return std::max<int64_t>(count, 1);
}

std::vector<Match> MatchRecording(const Signals& s, const std::vector<TraceLine>& trace,
                                  const RecordingClock& clock) {
    std::vector<Match> matches;
    int32_t wide = 0;
    for (int64_t at = 0; at + window <= int64_t(s.recording.size()); at += window) {
        if (Rms(&s.recording[at], window) < silentRms)
            continue;
        Match m{at, 0, -1};
        if (!matches.empty()) {
            const int64_t expected = at - matches.back().offset;
            m = Best(s, at, expected, expected);
            if (m.correlation < 0.99)
                m = Best(s, at, expected - nearSearch, expected + nearSearch);
        }
        if (m.correlation < matched) {
            const double us = clock.UsOf(double(at));
            const auto expected = int64_t(TraceAt(trace, us) * rate / 1000);
            m = WideBest(s, at, expected - wideSearch, expected + wideSearch);
            ++wide;
        }
        if (m.correlation >= matched)
            matches.push_back(m);
    }
    std::printf("windows matched: %zu of %lld, %lld with sound (%d searched wide)\n",
                matches.size(), static_cast<long long>(s.recording.size() / window),
                static_cast<long long>(SoundWindows(s)), wide);
    return matches;
}

// A stretch of the recording that plays the music at one offset: recording frame n holds music
// frame n - offset for n in [from, to).
struct Stretch {
    int64_t from, to, offset;
};

constexpr int64_t block = 256; // the resolution at which a dropout's edges are found

// Whether the block at recording frame n holds music frame n - offset.
bool BlockMatches(const Signals& s, int64_t n, int64_t offset) {
    const int64_t m = n - offset;
    if (n < 0 || m < 0 || n + block > int64_t(s.recording.size()) ||
        m + block > int64_t(s.track.size()))
        return false;
    return Correlation(&s.recording[n], &s.track[m], block) >= matched;
}

// The matched windows joined into stretches of one offset, each stretch's ends moved out block
// by block as far as the recording still holds its music, so that a dropout's edges are known to
// a block rather than a window.
std::vector<Stretch> Stretches(const Signals& s, const std::vector<Match>& matches) {
    std::vector<Stretch> stretches;
    for (const Match& m : matches) {
        if (!stretches.empty() && stretches.back().offset == m.offset)
            stretches.back().to = m.at + window;
        else
            stretches.push_back({m.at, m.at + window, m.offset});
    }
    for (size_t i = 0; i < stretches.size(); ++i) {
        Stretch& x = stretches[i];
        const int64_t floor = i == 0 ? 0 : stretches[i - 1].to;
        while (x.from - block >= floor && BlockMatches(s, x.from - block, x.offset))
            x.from -= block;
        const int64_t ceiling =
            i + 1 == stretches.size() ? int64_t(s.recording.size()) : stretches[i + 1].from;
        while (x.to + block <= ceiling && BlockMatches(s, x.to, x.offset))
            x.to += block;
    }
    return stretches;
}

// The music frame heard at recording frame n, if it is known. Inside a stretch it is its
// music. Between two stretches where the music resumes where it stopped (a dropout: the gap's
// length is the offset's change, to a block either way) nothing new is heard: the music stands
// at the frame where it stopped. Any other gap (music skipped or repeated) is left out.
bool HeardAt(const std::vector<Stretch>& stretches, int64_t n, double& heard) {
    auto after = std::upper_bound(stretches.begin(), stretches.end(), n,
                                  [](int64_t v, const Stretch& x) { return v < x.from; });
    if (after == stretches.begin())
        return false;
    const Stretch& x = *(after - 1);
    if (n < x.to) {
        heard = double(n - x.offset);
        return true;
    }
    if (after == stretches.end())
        return false;
    const int64_t gap = after->from - x.to, change = after->offset - x.offset;
    if (change <= 0 || std::llabs(gap - change) > block)
        return false;
    heard = double(x.to - x.offset);
    return true;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto i = size_t(std::lround(p * double(values.size() - 1)));
    return values[i];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: %s SOUNDTRACK.mp3 RECORDING.raw RECORDING.stamps TRACE "
                     "TOLERANCE_MS [TABLE.csv]\n",
                     argv[0]);
        return 2;
    }
    const double tolerance = std::atof(argv[5]);
    Signals s;
    s.track = DecodeSoundtrack(argv[1]);
    s.recording = ReadRecording(argv[2]);
    s.trackCoarse = Decimate(s.track);
    s.recordingCoarse = Decimate(s.recording);
    const std::vector<Stamp> stamps = ReadStamps(argv[3]);
    const std::vector<TraceLine> trace = ReadTrace(argv[4]);
    const RecordingClock clock(stamps);

    const std::vector<Match> matches = MatchRecording(s, trace, clock);
    // Nearly every window with sound in it must match: a recording that is mostly not the
    // soundtrack proves nothing.
    const double windowsMatched = double(matches.size()) / double(SoundWindows(s));
    if (windowsMatched < minimumWindowsMatched)
        Fail("only " + std::to_string(int(windowsMatched * 100)) +
             "% of the recording's windows with sound match the soundtrack");
    const std::vector<Stretch> stretches = Stretches(s, matches);
    for (size_t i = 1; i < stretches.size(); ++i)
        std::printf("dropout near music %.0f ms: the music resumes %.1f ms later, after %.1f ms\n",
                    double(stretches[i - 1].to - stretches[i - 1].offset) * 1000 / rate,
                    double(stretches[i].offset - stretches[i - 1].offset) * 1000 / rate,
                    double(stretches[i].from - stretches[i - 1].to) * 1000 / rate);

    std::FILE* table = argc == 7 ? std::fopen(argv[6], "w") : nullptr;
    if (table)
        std::fprintf(table, "us,t,heard_ms,difference_ms\n");
    std::vector<double> differences;
    // Traced frames from the first music heard to the last, dropouts between them included; a
    // stream moved onto the recorded sink late is heard only from then on.
    size_t inside = 0;
    const double heardFrom = stretches.empty() ? 0 : double(stretches.front().from);
    const double heardTo = stretches.empty() ? 0 : double(stretches.back().to);
    for (const TraceLine& line : trace) {
        const double n = clock.FrameAt(double(line.us));
        if (n < heardFrom || n >= heardTo || n >= double(s.recording.size()))
            continue;
        ++inside;
        double frame = 0;
        if (!HeardAt(stretches, int64_t(n), frame))
            continue;
        const double heard = std::max(0.0, frame * 1000 / rate);
        differences.push_back(line.t - heard);
        if (table)
            std::fprintf(table, "%lld,%d,%.3f,%.3f\n", static_cast<long long>(line.us), line.t,
                         heard, line.t - heard);
    }
    if (table)
        std::fclose(table);
    // Nearly every frame drawn while the recording ran is compared, those of a dropout too.
    const double framesCompared = inside ? double(differences.size()) / double(inside) : 0;
    std::printf("frames compared: %zu of %zu traced while the music was heard\n",
                differences.size(), inside);
    if (framesCompared < minimumFramesCompared)
        Fail("only " + std::to_string(int(framesCompared * 100)) +
             "% of the traced frames could be compared with what was heard");
    double worst = 0;
    for (double d : differences)
        worst = std::max(worst, std::fabs(d));
    std::printf("t - heard (ms): median %.2f, 1%% %.2f, 99%% %.2f, min %.2f, max %.2f\n",
                Percentile(differences, 0.5), Percentile(differences, 0.01),
                Percentile(differences, 0.99), Percentile(differences, 0),
                Percentile(differences, 1));
    // A clock off by a constant shows in the median before the worst frame: within half the
    // tolerance, so that a clock a tolerance off fails whatever the spread of the frames.
    const double median = Percentile(differences, 0.5);
    if (std::fabs(median) > tolerance / 2) {
        std::printf("FAIL: a frame's t is %.2f ms from what was heard in the median (at most "
                    "%.1f ms)\n",
                    median, tolerance / 2);
        return 1;
    }
    if (worst > tolerance) {
        std::printf("FAIL: a frame's t is %.2f ms from what was heard (tolerance %.1f ms)\n", worst,
                    tolerance);
        return 1;
    }
    std::printf("ok: every frame within %.1f ms of what was heard\n", tolerance);
    return 0;
}
