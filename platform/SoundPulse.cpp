// The sound server's output (PulseAudio, or PipeWire serving its protocol): one playback stream.
// What is heard is what the server reports: the frames it has taken from the stream, less what
// the sink and its device still hold (Bluetooth's delay included), carried forward in real time
// from the moment of the report, the highest of the last second's (HeardReports.h); while the
// server takes nothing (before the start, after an underrun, at the end) only as far as what it
// has taken. The server is asked every 100 ms, and again whenever the stream underruns, starts,
// moves to another output or has its sink suspended: each of these changes what is heard, and
// the reports before it no longer count.
#include "platform/HeardReports.h"
#include "platform/Sound.h"
#include "platform/SoundDecodeAhead.h"
#include "platform/SoundDevice.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

constexpr pa_usec_t connectTimeout = 2 * PA_USEC_PER_SEC;
// Room for a loaded machine: the position allows for whatever waits in the buffer, so a deep one
// costs nothing but a moment of the first picture at the start.
constexpr pa_usec_t targetLatency = 200 * PA_USEC_PER_MSEC;
constexpr pa_usec_t starvedRetry = 10 * PA_USEC_PER_MSEC;
// A report older than this (or from the future) says the wall clock was set meanwhile.
constexpr int64_t reportAgeLimitUs = 500000;
constexpr int64_t reportIntervalUs = 100000;

int32_t mixRate = soundMixRate;
pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;

// The mainloop thread's, and the main thread's under the mainloop lock.
pa_stream* stream = nullptr;
SoundDecodeAhead* source = nullptr;
int64_t framesWritten = 0;
bool finished = false;  // every frame of the track has been written
bool triggered = false; // and playback told to start, prebuffer or not
bool failed = false;    // the server or the stream went away
bool timedOut = false;
pa_time_event* retry = nullptr;

// The server's reports: the latest's state, and what the recent ones say was heard.
struct Report {
    bool valid = false;
    bool playing = false;    // if not (an underrun, or before the start), the server takes no more
    int64_t takenFrames = 0; // what the sink has taken plays out: heard goes on up to there
    HeardReports heard;
    bool timelineBroken = false; // the reports so far end at the next one
    int64_t askedUs = 0;         // when a report was last asked for
};
Report report;

void Signal() {
    pa_threaded_mainloop_signal(loop, 0);
}

void OnContextState(pa_context* c, void*) {
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        failed = true;
    Signal();
}

void OnStreamState(pa_stream* s, void*) {
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        failed = true;
    Signal();
}

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    timedOut = true;
    Signal();
}

void FillStream(size_t bytes);

void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void*) {
    api->time_free(event);
    retry = nullptr;
    if (stream && pa_stream_get_state(stream) == PA_STREAM_READY)
        FillStream(pa_stream_writable_size(stream));
}

// Writes what the decoder has, up to what the server asks for. A decoder that fell behind is
// asked again shortly: the server asks only once for the room it has.
void FillStream(size_t bytes) {
    bool starved = false;
    while (source && !finished && bytes >= soundBytesPerFrame) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || size < soundBytesPerFrame)
            return;
        const int64_t frames =
            SoundDecodeAheadRead(source, data, size / soundBytesPerFrame, finished);
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            starved = true;
            break;
        }
        pa_stream_write(stream, data, size_t(frames) * soundBytesPerFrame, nullptr, 0,
                        PA_SEEK_RELATIVE);
        framesWritten += frames;
        bytes -= size_t(frames) * soundBytesPerFrame;
    }
    // A track shorter than the prebuffer starts anyway.
    if (finished && !triggered) {
        triggered = true;
        pa_operation* trigger = pa_stream_trigger(stream, nullptr, nullptr);
        if (trigger)
            pa_operation_unref(trigger);
    } else if (starved && !retry)
        retry = pa_context_rttime_new(context, pa_rtclock_now() + starvedRetry, OnRetry, nullptr);
}

void OnWritable(pa_stream*, size_t bytes, void*) {
    FillStream(bytes);
}

// The time of the byte the server last took less what the sink still holds of it: the stream's
// time when the server made the report, moved on by the report's age. The age comes from the
// report's own timestamp (the system's wall clock, the server's on the same machine): the trip
// of the request to the server, which the library's transport figure is, says nothing about
// how long the answer took to come back on a loaded machine.
void OnReport(pa_stream* s, void*) {
    const pa_timing_info* info = pa_stream_get_timing_info(s);
    if (!info)
        return;
    timeval wallNow{};
    pa_gettimeofday(&wallNow);
    const int64_t ageUs =
        int64_t(pa_timeval_load(&wallNow)) - int64_t(pa_timeval_load(&info->timestamp));
    const auto taken = uint64_t(std::max<int64_t>(0, info->read_index));
    const int64_t takenUs = int64_t(pa_bytes_to_usec(taken, pa_stream_get_sample_spec(s)));
    report.playing = info->playing != 0;
    report.takenFrames = int64_t(taken / soundBytesPerFrame);
    const int64_t age = ageUs >= 0 && ageUs < reportAgeLimitUs ? ageUs : 0;
    if (report.timelineBroken)
        ForgetReports(report.heard);
    report.timelineBroken = false;
    TakeReport(report.heard,
               {std::max<int64_t>(0, takenUs - int64_t(info->sink_usec) + age), MonotonicUs()});
    report.valid = true;
}

void AskForReport(pa_stream* s) {
    report.askedUs = MonotonicUs();
    pa_operation* update = pa_stream_update_timing_info(s, nullptr, nullptr);
    if (update)
        pa_operation_unref(update);
}

// An underrun, a start, a move to another sink or a suspended sink changes what is heard from
// here on: the next report starts afresh.
void OnTimelineBreak(pa_stream* s, void*) {
    report.timelineBroken = true;
    AskForReport(s);
}

// Waits under the lock for a state change until `done`, the failure flag or the time limit.
template <typename Done> bool WaitFor(Done done) {
    timedOut = false;
    pa_time_event* timer =
        pa_context_rttime_new(context, pa_rtclock_now() + connectTimeout, OnTimeout, nullptr);
    while (!done() && !failed && !timedOut)
        pa_threaded_mainloop_wait(loop);
    pa_threaded_mainloop_get_api(loop)->time_free(timer);
    return done();
}

void DropStream() {
    if (retry)
        pa_threaded_mainloop_get_api(loop)->time_free(retry);
    retry = nullptr;
    source = nullptr;
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

void PulseClose() {
    pa_threaded_mainloop_lock(loop);
    DropStream();
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

// No server started on our behalf: without a running one SDL's output takes over.
bool PulseOpen(int32_t, int32_t newMixRate) {
    mixRate = newMixRate;
    failed = false;
    loop = pa_threaded_mainloop_new();
    if (!loop)
        return false;
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Ostrel");
    bool ready = false;
    if (context) {
        pa_context_set_state_callback(context, OnContextState, nullptr);
        ready = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                WaitFor([] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
    }
    pa_threaded_mainloop_unlock(loop);
    if (!ready)
        PulseClose();
    return ready;
}

bool PulsePlay(SoundDecodeAhead* decoder) {
    pa_threaded_mainloop_lock(loop);
    const pa_sample_spec format{PA_SAMPLE_S16NE, uint32_t(mixRate), 2};
    stream = failed ? nullptr : pa_stream_new(context, "Music", &format, nullptr);
    bool ready = false;
    if (stream) {
        source = decoder;
        framesWritten = 0;
        finished = false;
        triggered = false;
        report = Report();
        pa_stream_set_state_callback(stream, OnStreamState, nullptr);
        pa_stream_set_write_callback(stream, OnWritable, nullptr);
        pa_stream_set_latency_update_callback(stream, OnReport, nullptr);
        pa_stream_set_underflow_callback(stream, OnTimelineBreak, nullptr);
        pa_stream_set_started_callback(stream, OnTimelineBreak, nullptr);
        pa_stream_set_moved_callback(stream, OnTimelineBreak, nullptr);
        pa_stream_set_suspended_callback(stream, OnTimelineBreak, nullptr);
        const auto unset = uint32_t(-1);
        const uint32_t target = uint32_t(pa_usec_to_bytes(targetLatency, &format));
        const pa_buffer_attr attributes{unset, target, unset, unset, unset};
        const auto flags =
            pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        ready = pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) >=
                    0 &&
                WaitFor([] { return pa_stream_get_state(stream) == PA_STREAM_READY; });
    }
    if (!ready)
        DropStream();
    pa_threaded_mainloop_unlock(loop);
    return ready;
}

void PulseStop() {
    pa_threaded_mainloop_lock(loop);
    DropStream();
    pa_threaded_mainloop_unlock(loop);
}

// Never past what was written: after the last frame the stream stands still, and the next
// report says so.
int64_t PulseHeardFrames(bool& ended) {
    pa_threaded_mainloop_lock(loop);
    int64_t frames = -1;
    ended = false;
    if (!failed && stream) {
        frames = 0;
        const int64_t now = MonotonicUs();
        // The library's own schedule stretches to a report every 1.5 s; asked more often, a
        // report stamped late is outweighed by the others.
        if (now - report.askedUs > reportIntervalUs)
            AskForReport(stream);
        if (report.valid) {
            const int64_t us = HeardAt(report.heard, now);
            frames = std::min(framesWritten, us * mixRate / int64_t(PA_USEC_PER_SEC));
            if (!report.playing)
                frames = std::min(frames, report.takenFrames);
        }
        ended = finished && frames == framesWritten;
    }
    pa_threaded_mainloop_unlock(loop);
    return frames;
}

} // namespace

const SoundDevice soundPulse = {"PulseAudio", "pulse",   PulseOpen,       PulseClose,
                                PulsePlay,    PulseStop, PulseHeardFrames};
