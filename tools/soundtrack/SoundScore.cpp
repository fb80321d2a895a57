/*
 * Composes the whole soundtrack into one Mix, section by section, on event times that
 * SimulateBeatClocks takes from a simulated run of the presentation. Sections written in bars
 * build a Groove, a list of beats with an end, and the bar players ask StepTime where each
 * sixteenth falls, so uneven beats bend the music along with the pictures. Notes pass through
 * PlayNote and drum patterns through Hit, which place rendered samples in the mix. The mix
 * pointer, kit and counters are shared state that ComposeSoundtrack must set up before any section
 * runs.
 */
#include "SoundScore.h"

#include "BeatSchedule.h"
#include "SynthVoices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Target of the running ComposeSoundtrack call, and null outside it. Every helper below writes
// through it, so two compositions cannot run at once.
Mix* mix = nullptr;

// ---- Time: grooves are beat lists; a bar is four beats, a step a sixteenth ---------------

struct Groove {
    std::vector<double> beats;
    double end = 0; // nothing of the groove starts at or after this
};

// Beats past the end of the list continue at the last interval, so a bar can run beyond the final
// event. With beats at 0, 0.5 and 1.0, beat 4 falls at 1.0 + 2 * 0.5 = 2.0. A single beat
// continues at half a second, and an empty list is not allowed.
double BeatTime(const Groove& g, int beat) {
    int n = static_cast<int>(g.beats.size());
    if (beat < n) {
        return g.beats[beat];
    }
    double last = n > 1 ? g.beats[n - 1] - g.beats[n - 2] : 0.5;
    return g.beats[n - 1] + (beat - n + 1) * last;
}

// Steps divide their own beat evenly, whatever its length. Step 6 is beat 1 plus two quarters:
// between beats at 0.5 and 1.0 it falls at 0.75.
double StepTime(const Groove& g, int step) {
    int beat = step / 4;
    double from = BeatTime(g, beat);
    return from + (BeatTime(g, beat + 1) - from) * (step % 4) / 4.0;
}

// Counts the bars that start before the end, so the last may be cut short and callers have to clip
// it. With beats every 0.5 s and an end at 5.0, bars start at 0, 2 and 4, which makes three. The
// beats must ascend, or the loop would not finish.
int BarCount(const Groove& g) {
    int bars = 0;
    while (StepTime(g, bars * 16) < g.end) {
        ++bars;
    }
    return bars;
}

// Beats spread evenly so that `from` and `to` both fall on a beat.
std::vector<double> EvenBeats(double from, double to, double approxBeat) {
    // The tempo gives way to the section length: 3.94 s at about 0.49 s a beat rounds to 8 beats
    // of 0.4925 s. The time `to` is not stored; BeatTime reaches it by continuing the last
    // interval.
    int count = std::max(1, static_cast<int>(std::lround((to - from) / approxBeat)));
    std::vector<double> beats;
    for (int i = 0; i < count; ++i) {
        beats.push_back(from + (to - from) * i / count);
    }
    return beats;
}

// Each interval of `events` split into `parts` beats.
std::vector<double> Split(const std::vector<double>& events, int parts) {
    std::vector<double> beats;
    for (size_t i = 0; i < events.size(); ++i) {
        // The last event has no successor, so the interval before it is repeated; this needs at
        // least two events. Events at 0 and 2 in four parts give beats every 0.5 from 0 to 3.5.
        double next =
            i + 1 < events.size() ? events[i + 1] : events[i] + (events[i] - events[i - 1]);
        for (int p = 0; p < parts; ++p) {
            beats.push_back(events[i] + (next - events[i]) * p / parts);
        }
    }
    return beats;
}

// Includes `from` but not `to`, so neighbouring ranges never share an event.
std::vector<double> Between(const std::vector<double>& times, double from, double to) {
    std::vector<double> out;
    for (double t : times) {
        if (t >= from && t < to) {
            out.push_back(t);
        }
    }
    return out;
}

// ---- Harmony and notation ------------------------------------------------------------------

struct Chord {
    int bass;     // root in the bass register
    int tones[4]; // pad voicing around middle C
};

// Values are MIDI notes, with 60 as middle C. The tones ascend in each chord, which PlayPad and
// PlayArpBar count on when they pick tones by index.
constexpr Chord kDm{38, {57, 62, 65, 69}};
constexpr Chord kBb{34, {58, 62, 65, 69}};
constexpr Chord kGm{43, {58, 62, 67, 70}};
constexpr Chord kA{45, {57, 61, 64, 69}};
constexpr Chord kC{36, {55, 60, 64, 67}};
constexpr Chord kF{41, {57, 60, 65, 69}};
constexpr Chord kAm{45, {57, 60, 64, 69}};
constexpr Chord kG{43, {55, 59, 62, 67}};
constexpr Chord kE{40, {56, 59, 64, 68}};
constexpr Chord kEb{39, {58, 63, 67, 70}};
constexpr Chord kDm9{38, {57, 64, 65, 69}};
constexpr Chord kBbMaj7{34, {57, 62, 65, 70}};
constexpr Chord kFMaj7{41, {57, 60, 64, 69}};

// "C#5", "Bb4", "A5": MIDI note number.
int ParseNote(const std::string& name) {
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // Only the capitals A to G are valid here; the letter is used as an index without a check.
    int pitch = kPitch[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++pitch;
        ++at;
    } else if (name[at] == 'b') {
        --pitch;
        ++at;
    }
    // Octaves change at C and C4 is 60, so "C#5" gives 12 * 6 + 1 = 73 and "Bb4" gives 12 * 5 + 10
    // = 70.
    return 12 * (std::stoi(name.substr(at)) + 1) + pitch;
}

struct MelodyNote {
    int step;   // in tokens from the start
    int length; // in tokens
    int midi;
};

// Space-separated tokens, one per step: a note name starts a note, "." holds it, "-" rests,
// "|" only separates bars for the reader.
std::vector<MelodyNote> ParseMelody(const char* text) {
    std::vector<MelodyNote> notes;
    std::string token;
    int step = 0;
    bool holding = false;
    auto flush = [&]() {
        // Repeated spaces leave an empty token. Neither that nor a bar line may advance the step,
        // or everything after it would come late.
        if (token.empty() || token == "|") {
            token.clear();
            return;
        }
        if (token == ".") {
            // A "." after a rest, or before the first note, still takes up its step but lengthens
            // nothing. So "D5 . F5" gives D5 at step 0 with length 2 and F5 at step 2 with length
            // 1.
            if (holding) {
                ++notes.back().length;
            }
        } else if (token == "-") {
            holding = false;
        } else {
            notes.push_back({step, 1, ParseNote(token)});
            holding = true;
        }
        ++step;
        token.clear();
    };
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') {
            flush();
        } else {
            token += *c;
        }
    }
    // The last token has no space after it, so it would be lost without this call.
    flush();
    return notes;
}

// ---- Instruments ---------------------------------------------------------------------------

Patch PadPatch() {
    // What a patch function leaves unset keeps the defaults of Patch. Each call returns a fresh
    // copy, which sections adjust freely before playing it.
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 2;
    p.detuneCents = 10;
    p.amp = {0.9f, 1.5f, 1.0f, 0.35f};
    p.cutoff = 1300;
    p.keyTrack = 1.2f;
    p.resonance = 0.15f;
    return p;
}

Patch BassPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.subLevel = 0.45f;
    p.amp = {0.003f, 0.3f, 0.65f, 0.04f};
    p.cutoff = 160;
    p.cutoffEnv = 1300;
    p.filterEnv = {0.002f, 0.11f, 0.0f, 0.1f};
    p.resonance = 0.35f;
    return p;
}

Patch PluckPatch() {
    Patch p;
    p.wave = Wave::Square;
    p.unison = 2;
    p.detuneCents = 7;
    p.amp = {0.002f, 0.2f, 0.0f, 0.12f};
    p.cutoff = 500;
    p.cutoffEnv = 4200;
    p.filterEnv = {0.001f, 0.07f, 0.0f, 0.1f};
    p.resonance = 0.2f;
    return p;
}

Patch LeadPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 3;
    p.detuneCents = 9;
    p.amp = {0.012f, 0.4f, 0.75f, 0.12f};
    p.cutoff = 1100;
    p.keyTrack = 1.0f;
    p.cutoffEnv = 1800;
    p.filterEnv = {0.005f, 0.25f, 0.2f, 0.2f};
    p.resonance = 0.2f;
    p.vibratoDepth = 0.22f;
    p.vibratoRate = 5.5f;
    p.vibratoDelay = 0.22f;
    p.glideFrom = 0.6f;
    p.glideTime = 0.04f;
    return p;
}

Patch StabPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 3;
    p.detuneCents = 14;
    p.amp = {0.003f, 0.35f, 0.0f, 0.2f};
    p.cutoff = 900;
    p.cutoffEnv = 5000;
    p.filterEnv = {0.002f, 0.18f, 0.0f, 0.2f};
    p.resonance = 0.25f;
    return p;
}

Patch GrowlPatch() {
    Patch p;
    p.wave = Wave::Square;
    p.unison = 2;
    p.detuneCents = 20;
    p.subLevel = 0.8f;
    p.amp = {0.004f, 0.5f, 0.8f, 0.08f};
    p.cutoff = 180;
    p.cutoffEnv = 900;
    p.filterEnv = {0.06f, 0.3f, 0.3f, 0.2f};
    p.resonance = 0.7f;
    return p;
}

// Every tone, riser and sweep takes the next number as its seed, so repeated sounds are rendered
// with different seeds. The numbers follow call order: one more note early in the piece changes
// the seeds of all tones after it.
uint32_t seedCounter = 1;

// Time and length are in seconds. Velocity goes into the rendering of the tone, while the level in
// `where` applies when the finished samples are placed.
void PlayNote(const Patch& patch, int midi, double time, double length, float velocity,
              const Placement& where) {
    Place(*mix, RenderTone(patch, NoteFrequency(midi), length, velocity, seedCounter++), time,
          where);
}

// A chord held from `from` to `to`, its tones spread across the stereo field.
void PlayPad(const Chord& chord, double from, double to, float level, const Patch& patch) {
    // Neighbouring tones lie on opposite sides, so the chord does not lean from low on one side to
    // high on the other.
    static const float kPans[4] = {-0.7f, 0.45f, -0.3f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        PlayNote(patch, chord.tones[i], from, to - from, level,
                 {1.0f, kPans[i], 0.35f, 0.0f, false});
    }
}

void PlayMelody(const Groove& g, int firstBar, const char* text, int stepsPerToken,
                const Patch& patch, float level, int transpose, const Placement& where) {
    for (const MelodyNote& n : ParseMelody(text)) {
        // A token is stepsPerToken sixteenths long, so 2 makes it an eighth. Token 3 of a melody
        // starting at bar 4 falls on step 64 + 6 = 70.
        int step = firstBar * 16 + n.step * stepsPerToken;
        double start = StepTime(g, step);
        double stop = StepTime(g, step + n.length * stepsPerToken);
        // Notes beyond the groove are dropped, so a section can be shorter than its melody. A note
        // that starts in time but runs over is cut at the end below.
        if (start >= g.end) {
            continue;
        }
        double length = std::min(stop, g.end) - start;
        // Sounding for 92 percent of its time leaves a short gap before the next note.
        PlayNote(patch, n.midi + transpose, start, length * 0.92, level, where);
    }
}

// Bass line over one bar, one character per sixteenth: r root, o octave, f fifth, m minor
// seventh, . hold, - rest.
void PlayBassBar(const Groove& g, int bar, const Chord& chord, const char* pattern, float level,
                 const Patch& patch) {
    // The pattern must have 16 characters, since they are read without looking for the end of the
    // string.
    for (int s = 0; s < 16; ++s) {
        char c = pattern[s];
        // Intervals are in semitones above the root. A hold gives -1 here like a rest, because the
        // note before it has already counted it.
        int interval = c == 'r' ? 0 : c == 'o' ? 12 : c == 'f' ? 7 : c == 'm' ? 10 : -1;
        if (interval < 0) {
            continue;
        }
        int length = 1;
        // Counts the holds that follow: in "r..r" the first root lasts three steps. A note cannot
        // be held across the bar line.
        while (s + length < 16 && pattern[s + length] == '.') {
            ++length;
        }
        double start = StepTime(g, bar * 16 + s);
        if (start >= g.end) {
            // Later steps start later still, so the rest of the bar can be left out.
            return;
        }
        double stop = std::min(StepTime(g, bar * 16 + s + length), g.end);
        PlayNote(patch, chord.bass + interval, start, (stop - start) * 0.9, level,
                 {1.0f, 0.0f, 0.0f, 0.0f, false});
    }
}

// Chord tones rising and falling on sixteenths, `octaves` high.
void PlayArpBar(const Groove& g, int bar, const Chord& chord, int octaves, float level,
                const Patch& patch) {
    // Indexes into the chord tones; 4 stands for the lowest tone an octave up. In kBb with octaves
    // at 1, 0 to 4 play 58, 62, 65, 69 and 70.
    static const int kOrder[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 1, 3, 2, 4, 3, 1};
    for (int s = 0; s < 16; ++s) {
        double start = StepTime(g, bar * 16 + s);
        if (start >= g.end) {
            return;
        }
        int k = kOrder[s];
        int midi = k < 4 ? chord.tones[k] : chord.tones[0] + 12;
        // With 1 the figure stays in the register of the pad, and each further octave moves the
        // whole bar up by 12 semitones.
        midi += 12 * (octaves - 1);
        float pan = (s % 2 == 0) ? -0.35f : 0.35f;
        double length = StepTime(g, bar * 16 + s + 1) - start;
        // The first sixteenth of every beat is accented and the others play at three quarters of
        // the level.
        PlayNote(patch, midi, start, length * 0.8, level * (s % 4 == 0 ? 1.0f : 0.75f),
                 {1.0f, pan, 0.2f, 0.18f, false});
    }
}

// ---- Drums ---------------------------------------------------------------------------------

struct Kit {
    std::vector<float> kick, softKick, snare, clap, crash;
    std::vector<float> hats[4], openHat, tom, leap;
};
// Rendered once by BuildKit and reused for every hit, so drum hits take nothing from seedCounter.
Kit kit;

void BuildKit() {
    kit.kick = RenderKick(1.0f, 0.28f);
    kit.softKick = RenderKick(0.6f, 0.6f);
    kit.snare = RenderSnare(1.0f, 0.16f, 11);
    kit.clap = RenderClap(12);
    kit.crash = RenderCrash(0.9f, 13);
    for (int i = 0; i < 4; ++i) {
        // Four hats that differ only in their seed; Hit takes them in turn so that a row of
        // sixteenths does not repeat a single sample.
        kit.hats[i] = RenderHat(0.035f, 20 + i);
    }
    kit.openHat = RenderHat(0.22f, 30);
    kit.tom = RenderTom(420.0, 95.0, 0.22f);
    kit.leap = RenderSweepDown(0.16, 14);
}

enum class Drum { Kick, SoftKick, Snare, Clap, Hat, OpenHat, Crash, Tom };

// Counts hat hits across all sections and picks the next of the four hats.
int hatRound = 0;

// Sets what is particular to each drum on top of the caller's level and pan. For the two hats a
// pan of exactly 0 means not given and selects their usual side, so they cannot be asked for in
// the centre.
void Hit(Drum drum, double time, float level, float pan = 0.0f) {
    Placement p{level, pan, 0.0f, 0.0f, true};
    switch (drum) {
    case Drum::Kick:
        Place(*mix, kit.kick, time, p);
        // The amount follows the hit but is capped as if its level were 1: a kick at 0.75 passes
        // 0.3375, and louder kicks never more than 0.45.
        Duck(*mix, time, 0.45f * std::min(1.0f, level), 0.12f);
        break;
    case Drum::SoftKick:
        p.reverb = 0.25f;
        Place(*mix, kit.softKick, time, p);
        Duck(*mix, time, 0.3f * std::min(1.0f, level), 0.2f);
        break;
    case Drum::Snare:
        p.reverb = 0.3f;
        Place(*mix, kit.snare, time, p);
        break;
    case Drum::Clap:
        p.reverb = 0.35f;
        Place(*mix, kit.clap, time, p);
        break;
    case Drum::Hat:
        p.pan = pan != 0.0f ? pan : 0.3f;
        Place(*mix, kit.hats[hatRound++ % 4], time, p);
        break;
    case Drum::OpenHat:
        p.pan = pan != 0.0f ? pan : -0.25f;
        Place(*mix, kit.openHat, time, p);
        break;
    case Drum::Crash:
        p.reverb = 0.3f;
        Place(*mix, kit.crash, time, p);
        break;
    case Drum::Tom:
        p.reverb = 0.3f;
        p.echo = 0.25f;
        Place(*mix, kit.tom, time, p);
        break;
    }
}

// One bar of drums, one character per sixteenth: x hit, g ghost (quiet), anything else rest.
struct DrumBar {
    const char* kick;
    const char* snare;
    const char* clap;
    const char* hat;
    const char* openHat;
};

void PlayDrumBar(const Groove& g, int bar, const DrumBar& d, float level) {
    // Pairs each pattern with its drum and basic gain, which sets the balance of the kit. At level
    // 1 a snare hit plays at 0.55 and a ghost at 0.55 * 0.4 = 0.22.
    struct Lane {
        const char* pattern;
        Drum drum;
        float gain;
    };
    const Lane lanes[] = {{d.kick, Drum::Kick, 0.75f},
                          {d.snare, Drum::Snare, 0.55f},
                          {d.clap, Drum::Clap, 0.5f},
                          {d.hat, Drum::Hat, 0.32f},
                          {d.openHat, Drum::OpenHat, 0.26f}};
    for (const Lane& lane : lanes) {
        // A null pattern means the drum is silent for the bar. Any other must have 16 characters.
        if (lane.pattern == nullptr) {
            continue;
        }
        for (int s = 0; s < 16; ++s) {
            char c = lane.pattern[s];
            if (c != 'x' && c != 'g') {
                continue;
            }
            double t = StepTime(g, bar * 16 + s);
            if (t >= g.end) {
                // Ends this lane only; the other drums still have to play their steps before the
                // end.
                break;
            }
            Hit(lane.drum, t, level * lane.gain * (c == 'g' ? 0.4f : 1.0f));
        }
    }
}

// Sixteenth snare roll rising in level from `from` to `to`.
void PlayRoll(double from, double to, double step, float level) {
    int count = static_cast<int>((to - from) / step);
    for (int i = 0; i < count; ++i) {
        // Climbs from a quarter to the full level over the roll. With level 0.9 the hits go from
        // about 0.11 to 0.45. The lower bound of 1 prevents a division by zero when there is just
        // one hit.
        float rise = 0.25f + 0.75f * i / std::max(1, count - 1);
        Hit(Drum::Snare, from + i * step, level * rise * 0.5f, (i % 2) ? 0.2f : -0.2f);
    }
}

// Rendered for exactly the span from `from` to `to`, so callers pass the moment it leads up to as
// the end.
void PlayRiser(double from, double to, float level) {
    Place(*mix, RenderRiser(to - from, seedCounter++), from, {level, 0.0f, 0.3f, 0.0f, true});
}

void PlaySweep(double at, double length, float level) {
    Place(*mix, RenderSweepDown(length, seedCounter++), at, {level, 0.0f, 0.4f, 0.0f, true});
}

// Takes no seed, so adding or removing bells leaves the seeds of all other sounds as they are.
void PlayBell(int midi, double at, double length, float level, float pan) {
    Place(*mix, RenderBell(NoteFrequency(midi), length, 3.5f, 2.2f, length * 0.3f), at,
          {level, pan, 0.45f, 0.35f, false});
}

// ---- Sections ------------------------------------------------------------------------------

const DrumBar kHalfTime{"x.........x.....", "....x.......x...", nullptr, "x.x.x.x.x.x.x.x.",
                        nullptr};
const DrumBar kHalfTimeBusy{"x.........x..x..", "....x.......x..g", nullptr, "xgxgxgxgxgxgxgxg",
                            "..............x."};
// The four-on-the-floor bars put claps on beats two and four, where the half-time and break bars
// have snares.
const DrumBar kFourFloor{"x...x...x...x...", nullptr, "....x.......x...", "xgx.xgx.xgx.xgx.",
                         "..x...x...x...x."};
const DrumBar kFourFloorBusy{"x...x...x...x...", "...........g..g.", "....x.......x...",
                             "xgxgxgxgxgxgxgxg", "..x...x...x...x."};
const DrumBar kBreak{"x.....x...x.....", "....x.......x..g", nullptr, "x.xgx.xgx.xgx.xg", nullptr};
const DrumBar kBreakBusy{"x.....x...x..x..", "....x..g....x..g", nullptr, "xgxgxgxgxgxgxgxg",
                         "..............x."};

// 0 s to 12.75 s: the pulsing picture; a deep boom on every flash of the built-in beat.
void ComposeOpening(const std::vector<double>& flashes) {
    Patch pad = PadPatch();
    pad.amp.attack = 2.5f;
    pad.cutoff = 500;
    // Nine flashes belong to the opening and the tenth starts the tiles, so the list needs at
    // least ten entries. ComposeTiles begins at the same index.
    const double tilesDownbeat = flashes[9];
    PlayPad(kDm, 0.0, 4.92, 0.16f, pad);
    PlayPad(kBb, 4.92, 7.53, 0.16f, pad);
    PlayPad(kGm, 7.53, 10.14, 0.13f, pad);
    PlayPad(kA, 10.14, tilesDownbeat, 0.16f, pad);
    static const int kBells[9] = {74, 69, 77, 74, 70, 74, 67, 73, 76};
    for (int i = 0; i < 9; ++i) {
        double t = flashes[i];
        Hit(Drum::SoftKick, t, 0.7f);
        Hit(Drum::Crash, t, 0.12f);
        PlayBell(kBells[i], t, 2.0, 0.16f, (i % 2) ? 0.4f : -0.4f);
        // Three flashes sound on Dm, then two each on Bb, Gm and A, the same order of roots as in
        // the pads above.
        PlayNote(BassPatch(),
                 (i < 3   ? kDm
                  : i < 5 ? kBb
                  : i < 7 ? kGm
                          : kA)
                     .bass,
                 t, 0.9, 0.35f, {1.0f, 0.0f, 0.1f, 0.0f, false});
    }
    PlayRiser(flashes[8], tilesDownbeat, 0.25f);
}

// 12.75 s to 42.36 s: the picture tiles; the flashes are beats one and three of every bar.
void ComposeTiles(const std::vector<double>& flashes, double end) {
    std::vector<double> fromTiles(flashes.begin() + 9, flashes.end());
    // Two beats to a flash interval: flashes at 12.0 and 13.3 give beats at 12.0 and 12.65. Two
    // intervals therefore make a bar.
    Groove g{Split(fromTiles, 2), end};
    const Chord chords[12] = {kDm, kBb, kGm, kA, kDm, kBb, kGm, kA, kDm, kBb, kC, kA};
    int bars = BarCount(g);
    Patch pad = PadPatch();
    Hit(Drum::Crash, g.beats[0], 0.5f);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar % 12];
        double start = StepTime(g, bar * 16);
        double stop = std::min(StepTime(g, bar * 16 + 16), end);
        // True for a bar that the tunnel's start cuts short. It gets the fill in place of its
        // patterns, which would break off in the middle.
        bool last = StepTime(g, bar * 16 + 16) > end;
        PlayPad(c, start, stop, 0.12f, pad);
        if (last) {
            // The fill into the tunnel.
            Hit(Drum::Kick, start, 0.9f);
            // Spaces the roll by a twelfth of the time left after the kick, so it fills the gap
            // however long the cut bar is.
            PlayRoll(start + 0.1, end, (end - start - 0.1) / 12.0, 0.9f);
            PlayRiser(start, end, 0.3f);
            continue;
        }
        PlayDrumBar(g, bar, bar < 4 ? kHalfTime : kHalfTimeBusy, 0.9f);
        PlayBassBar(g, bar, c, bar < 2 ? "r.......r......." : "r..r..o.r...f.r.", 0.38f,
                    BassPatch());
        if (bar >= 4) {
            PlayArpBar(g, bar, c, 2, 0.12f, PluckPatch());
        }
    }
    const char* motif = "D5 . F5 A5 . . G5 F5 | D5 . . . Bb4 . . . | G4 . Bb4 D5 . . C5 Bb4 | "
                        "A4 . . . C#5 . E5 .";
    Patch bell = PluckPatch();
    bell.wave = Wave::Triangle;
    bell.amp = {0.002f, 0.5f, 0.0f, 0.4f};
    // Four bars of eight eighth-note tokens, so it covers bars 4 to 7, counted from 0, and sounds
    // an octave above what is written.
    PlayMelody(g, 4, motif, 2, bell, 0.22f, 12, {1.0f, 0.2f, 0.4f, 0.3f, false});
}

// 42.36 s to 58.33 s: the flare tunnel at a steady 120 beats a minute; bursts at bars 1 and 5.
void ComposeTunnel(double start, double end, const std::vector<double>& bursts) {
    // From 42.36 s to 58.33 s this makes 32 beats of about 0.499 s, or eight bars: once through
    // the chords, ending on the gem's downbeat.
    Groove g{EvenBeats(start, end, 0.5), end};
    const Chord chords[8] = {kDm, kC, kBb, kC, kDm, kC, kBb, kA};
    int bars = BarCount(g);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar % 8];
        double from = StepTime(g, bar * 16);
        double to = std::min(StepTime(g, bar * 16 + 16), end);
        PlayPad(c, from, to, 0.13f, PadPatch());
        PlayDrumBar(g, bar, bar % 4 == 3 ? kFourFloorBusy : kFourFloor, 1.0f);
        PlayBassBar(g, bar, c, "--r.--r.--r.--ro", 0.41f, BassPatch());
        PlayArpBar(g, bar, c, 2, 0.14f, PluckPatch());
    }
    for (double t : bursts) {
        Hit(Drum::Crash, t, 0.7f);
        PlaySweep(t, 1.6, 0.25f);
    }
    double lastBar = StepTime(g, (bars - 1) * 16);
    PlayRiser(lastBar, end, 0.3f);
}

// 58.35 s to 106.1 s: the gem; every pulse of the particle cloud is a downbeat with a stab.
void ComposeGem(const std::vector<double>& pulses, double end, const std::vector<double>& bursts) {
    std::vector<double> bars = pulses;
    // The first recorded pulse opens the second bar, so a bar of the same length is added before
    // it: pulses at 10 and 12 put the first bar at 8. ComposeSoundtrack works out the end of the
    // tunnel in the same way, and the two must agree.
    bars.insert(bars.begin(), pulses[0] - (pulses[1] - pulses[0]));
    Groove g{Split(bars, 4), end};
    const Chord chords[4] = {kF, kC, kDm, kBb};
    int count = BarCount(g);
    const char* lead = "A5 . C6 . A5 G5 F5 . | G5 . . . E5 . C5 . | D5 . F5 . A5 . G5 F5 | "
                       "F5 . . . - - D5 E5 | F5 . A5 . C6 . D6 C6 | E6 . . D6 C6 . G5 . | "
                       "A5 . . G5 F5 . E5 D5 | D5 . . . . . - -";
    Patch stab = StabPatch();
    for (int bar = 0; bar < count; ++bar) {
        const Chord& c = chords[bar % 4];
        double from = StepTime(g, bar * 16);
        double to = std::min(StepTime(g, bar * 16 + 16), end);
        // Bar lines are calculated, so a last bar may come out a hair beyond the end; 10 ms of
        // slack keeps it a full bar. One that is really cut short gets just its pad, a kick and a
        // crash.
        bool full = StepTime(g, bar * 16 + 16) <= end + 0.01;
        // Bars 12 to 15 fill the gap between the two passes of the lead, which is eight bars long
        // and starts at bars 4 and 16. Moving either pass means moving this range too.
        bool breakdown = bar >= 12 && bar < 16;
        PlayPad(c, from, to, breakdown ? 0.15f : 0.1f, PadPatch());
        if (!full) {
            Hit(Drum::Kick, from, 0.9f);
            Hit(Drum::Crash, from, 0.4f);
            continue;
        }
        // The cloud lights up: a bright chord with a long tail.
        for (int i = 0; i < 4; ++i) {
            PlayNote(stab, c.tones[i] + 12, from, 0.25, 0.1f,
                     {1.0f, i % 2 ? 0.5f : -0.5f, 0.45f, 0.3f, false});
        }
        if (bar > 0) {
            Hit(Drum::Crash, from, 0.3f);
        }
        if (breakdown) {
            Hit(Drum::Kick, from, 0.9f);
            PlayBassBar(g, bar, c, "r...............", 0.34f, BassPatch());
            if (bar == 15) {
                // Eight sixteenths over the second half of the bar, leading into bar 16, where the
                // drums and the lead return.
                PlayRoll(StepTime(g, bar * 16 + 8), StepTime(g, bar * 16 + 16),
                         (StepTime(g, bar * 16 + 16) - StepTime(g, bar * 16 + 8)) / 8.0, 0.8f);
            }
        } else {
            PlayDrumBar(g, bar, bar < 4 ? kFourFloor : kFourFloorBusy, 1.0f);
            PlayBassBar(g, bar, c, "r.r.o.r.r.r.o.rf", 0.38f, BassPatch());
        }
        if (bar >= 2 && bar < 12 && bar % 2 == 0) {
            PlayArpBar(g, bar, c, 2, 0.09f, PluckPatch());
        }
    }
    PlayMelody(g, 4, lead, 2, LeadPatch(), 0.20f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
    PlayMelody(g, 16, lead, 2, LeadPatch(), 0.22f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
    for (double t : bursts) {
        PlaySweep(t, 1.2, 0.2f);
    }
}

// 106.155 s to 154 s: the glow ball; every jump is a downbeat with a falling tom. The scene
// stands still for a second at 137.124 s, and so does the groove.
void ComposeBall(const std::vector<double>& jumps, double end, double burst) {
    // A jump in the last 0.3 s is left out, since it would open a bar with hardly any time before
    // the ribbon.
    std::vector<double> bars = Between(jumps, 0, end - 0.3);
    Groove g{Split(bars, 4), end};
    const Chord chords[4] = {kGm, kEb, kBb, kF};
    int count = BarCount(g);
    const char* lead = "G5 . Bb5 . D6 . C6 Bb5 | G5 . . . . - Eb5 F5 | F5 . D5 . F5 G5 Bb5 . | "
                       "A5 . . . C6 . A5 F5 | G5 . . D6 . . Bb5 . | C6 . Bb5 . G5 . Eb5 . | "
                       "F5 . . Bb5 . . D6 . | C6 . . . . . - -";
    Groove held = g;
    // Same beats but an earlier end, so bar numbers and step times still match while every step
    // from the pause on is silent.
    held.end = kBallPauseStart;
    for (int bar = 0; bar < count; ++bar) {
        const Chord& c = chords[bar % 4];
        double from = StepTime(g, bar * 16);
        double to = std::min(StepTime(g, bar * 16 + 16), end);
        // True for any bar that overlaps the pause. A bar from 136.5 to 139.5 plays its steps
        // before 137.124 and then rests, and the patterns resume with the next bar. Its pad and
        // tom do not depend on this and sound as usual.
        bool paused = to > kBallPauseStart && from < kBallPauseEnd;
        const Groove& play = paused ? held : g;
        PlayPad(c, from, to, 0.13f, PadPatch());
        Hit(Drum::Tom, from, 0.5f, bar % 2 ? 0.3f : -0.3f);
        if (bar % 4 == 0) {
            Hit(Drum::Crash, from, 0.35f);
        }
        PlayDrumBar(play, bar, bar % 8 == 7 ? kBreakBusy : kBreak, 1.0f);
        PlayBassBar(play, bar, c, "r.....r...o.r.f.", 0.38f, BassPatch());
        if (bar >= 8) {
            PlayArpBar(play, bar, c, 2, 0.08f, PluckPatch());
        }
    }
    // The frozen second: the crash of the tile burst, then a rise back into the groove.
    Hit(Drum::Crash, burst, 0.6f);
    PlaySweep(burst, 0.5, 0.2f);
    PlayRiser(burst, kBallPauseEnd + 0.05, 0.3f);
    PlayMelody(g, 4, lead, 2, LeadPatch(), 0.19f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
    PlayMelody(g, 16, lead, 2, LeadPatch(), 0.19f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
}

// 154 s to 206.81 s: the ribbon in five parts: groove, swirl, groove, inverted, groove, flicker.
void ComposeRibbon() {
    const Chord chords[4] = {kAm, kF, kC, kG};
    const char* lead = "E5 . . . A5 . B5 C6 | A5 . . . . . G5 F5 | E5 . G5 . C6 . B5 A5 | "
                       "B5 . . . D6 . . . | C6 . B5 A5 E5 . . . | F5 . A5 . C6 . A5 . | "
                       "G5 . . E5 . . C5 D5 | E5 . . . . . - -";
    // Each call starts its own groove at `from`, so bar and chord counting begin again at Am, and
    // the tempo shifts slightly to fit the part. From 172.4 s to 182.3 s there are 20 beats of
    // 0.495 s, or five bars, so the last three bars of the eight-bar lead are dropped by
    // PlayMelody.
    auto groove = [&](double from, double to, bool withLead, bool busy) {
        Groove g{EvenBeats(from, to, 0.49), to};
        int count = BarCount(g);
        Hit(Drum::Crash, from, 0.5f);
        for (int bar = 0; bar < count; ++bar) {
            const Chord& c = chords[bar % 4];
            double a = StepTime(g, bar * 16);
            double b = std::min(StepTime(g, bar * 16 + 16), to);
            PlayPad(c, a, b, 0.13f, PadPatch());
            PlayDrumBar(g, bar, busy ? kBreakBusy : kBreak, 1.0f);
            PlayBassBar(g, bar, c, "r..r..r.o..r..f.", 0.38f, BassPatch());
            PlayArpBar(g, bar, c, 2, 0.08f, PluckPatch());
        }
        if (withLead) {
            PlayMelody(g, 0, lead, 2, LeadPatch(), 0.19f, 0, {1.0f, 0.0f, 0.3f, 0.3f, false});
        }
    };
    groove(kRibbonStart, kSwirlStart, false, false);

    // The swirl: the planes fade in to full at 170.05 s and out again; no drums.
    Patch swell = PadPatch();
    swell.amp = {2.2f, 2.0f, 1.0f, 0.6f};
    swell.cutoff = 700;
    swell.cutoffEnv = 2500;
    swell.filterEnv = {2.3f, 1.0f, 0.0f, 0.8f};
    PlayPad(kFMaj7, kSwirlStart, 170.05, 0.2f, swell);
    PlayPad(kE, 170.05, kSwirlEnd, 0.18f, PadPatch());
    PlayRiser(168.05, 170.05, 0.3f);
    Hit(Drum::Crash, 170.05, 0.5f);
    // Nine bells half a second apart, from 167.95 s to 171.95 s. The last ones ring on into the
    // groove that follows.
    for (int i = 0; i < 9; ++i) {
        static const int kNotes[9] = {76, 72, 69, 77, 72, 69, 76, 71, 68};
        PlayBell(kNotes[i], kSwirlStart + 0.25 + i * 0.5, 1.5, 0.12f, (i % 2) ? 0.5f : -0.5f);
    }

    groove(kSwirlEnd, kInvertStart, true, false);

    // Inverted: a growling half-time on the flat second.
    {
        Groove g{EvenBeats(kInvertStart, kInvertEnd, 0.49), kInvertEnd};
        // Bb, a semitone above the A of the surrounding parts. Unlike kBb it doubles the root at
        // the top and leaves out the A.
        const Chord bII{34, {58, 62, 65, 70}};
        Hit(Drum::Crash, kInvertStart, 0.6f);
        PlayPad(bII, kInvertStart, kInvertEnd, 0.12f, PadPatch());
        for (int bar = 0; bar < BarCount(g); ++bar) {
            PlayDrumBar(
                g, bar,
                {"x.......x.x.....", "........x.......", nullptr, "x.x.x.x.x.x.x.x.", nullptr},
                1.0f);
            PlayBassBar(g, bar, bII, "r.......r...o...", 0.34f, GrowlPatch());
        }
    }

    groove(kInvertEnd, kFlickerStart, true, true);

    // The flicker: stuttering drums and stabs on a fixed random pattern, cut at the plates.
    {
        Groove g{EvenBeats(kFlickerStart, kPlatesStart, 0.49), kPlatesStart};
        // A generator of its own with a fixed seed keeps the stutter the same on every run, and
        // independent of how many notes came before.
        Random random(202);
        Hit(Drum::Crash, kFlickerStart, 0.6f);
        for (int step = 0; StepTime(g, step) < kPlatesStart; ++step) {
            double t = StepTime(g, step);
            if (step % 4 == 0) {
                Hit(Drum::Kick, t, 0.9f);
            }
            // Each step draws exactly twice, first for the snare and then for the stab. Another
            // draw, or one that is skipped, would change the whole pattern after it.
            float roll = random.Uniform();
            if (roll < 0.45f) {
                // The roll sets both level and side: 0.1 plays at 0.185 on one side, 0.4 at 0.29
                // on the other.
                Hit(Drum::Snare, t, 0.15f + 0.35f * roll, roll < 0.2f ? -0.4f : 0.4f);
            }
            if (random.Uniform() < 0.3f) {
                for (int i = 0; i < 3; ++i) {
                    // Uses the lower three tones of the chord an octave up, with pans of -1, 0 and
                    // 1 for i from 0 to 2.
                    PlayNote(StabPatch(), kE.tones[i] + 12, t, 0.08, 0.07f,
                             {1.0f, i - 1.0f, 0.3f, 0.0f, false});
                }
            }
            Hit(Drum::Hat, t, 0.15f);
        }
        PlayBassBar(g, 0, kE, "r...r...r...r...", 0.34f, GrowlPatch());
        PlayBassBar(g, 1, kE, "r.r.r.r.r.r.r.r.", 0.34f, GrowlPatch());
        PlayRiser(kFlickerStart + 1.5, kPlatesStart, 0.3f);
    }
}

// 206.81 s to 219.4 s: the plates; quiet, no drums, slow bells.
void ComposePlates() {
    Patch pad = PadPatch();
    pad.amp = {2.5f, 2.0f, 1.0f, 1.5f};
    pad.cutoff = 450;
    PlayPad(kDm9, kPlatesStart, 213.1, 0.11f, pad);
    PlayPad(kBbMaj7, 213.1, kUrchinStart, 0.1f, pad);
    PlayNote(BassPatch(), kDm.bass, kPlatesStart, 6.0, 0.12f, {1.0f, 0.0f, 0.2f, 0.0f, false});
    static const int kNotes[8] = {69, 72, 74, 77, 76, 74, 72, 69};
    for (int i = 0; i < 8; ++i) {
        // One bell every 1.5 s, from 207.41 s to 217.91 s. The last is 2.5 s long and so reaches
        // over the start of the urchin.
        PlayBell(kNotes[i], kPlatesStart + 0.6 + i * 1.5, 2.5, 0.07f, (i % 2) ? 0.5f : -0.5f);
    }
    PlayRiser(kUrchinStart - 2.0, kUrchinStart, 0.2f);
}

// 219.4 s to 252.3 s: the urchin; the music steps with the picture tiles (every 465 ms) and a
// zap marks every leap of the ball.
void ComposeUrchin(const std::vector<double>& steps, const std::vector<double>& jumps) {
    std::vector<double> beats = steps;
    // The start of the scene is not a recorded step, so it is added as beat 0. Without it the bars
    // would count from the first step and the opening would have no groove.
    beats.insert(beats.begin(), kUrchinStart + 0.005);
    Groove g{beats, kTubeStart};
    const Chord chords[4] = {kDm, kBb, kF, kC};
    int count = BarCount(g);
    for (int bar = 0; bar < count; ++bar) {
        // The integer division holds each chord for two bars, so the cycle takes eight.
        const Chord& c = chords[(bar / 2) % 4];
        double from = StepTime(g, bar * 16);
        double to = std::min(StepTime(g, bar * 16 + 16), kTubeStart);
        PlayPad(c, from, to, 0.11f, PadPatch());
        PlayDrumBar(g, bar, bar % 8 == 7 ? kFourFloorBusy : kFourFloor, 1.0f);
        PlayBassBar(g, bar, c, "r.rrr.rrr.rro.rr", 0.34f, BassPatch());
        PlayArpBar(g, bar, c, bar % 2 ? 3 : 2, 0.09f, PluckPatch());
    }
    Hit(Drum::Crash, g.beats[0], 0.6f);
    Patch zap = PluckPatch();
    zap.wave = Wave::Saw;
    zap.glideFrom = -24.0f; // falls two octaves onto the note
    zap.glideTime = 0.09f;
    zap.amp = {0.001f, 0.12f, 0.0f, 0.05f};
    for (size_t i = 0; i < jumps.size(); ++i) {
        // Leaps alternate between the sides, and the hiss below goes opposite its zap. Both sit at
        // the exact time of the leap and not on the nearest step.
        float side = (i % 2) ? 0.6f : -0.6f;
        PlayNote(zap, 50 + (i % 4) * 3, jumps[i], 0.12, 0.12f, {1.0f, side, 0.2f, 0.25f, false});
        // A bright hiss that falls away: the leap stands out between the kicks.
        Place(*mix, kit.leap, jumps[i], {0.3f, -side, 0.25f, 0.2f, true});
    }
    const char* hook = "A5 . - A5 - G5 - F5 | D5 . . . - - - - | F5 . - F5 - E5 - C5 | "
                       "D5 . . . - - - -";
    PlayMelody(g, 16, hook, 2, LeadPatch(), 0.16f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
    PlayMelody(g, 24, hook, 2, LeadPatch(), 0.16f, 0, {1.0f, 0.0f, 0.25f, 0.3f, false});
    PlayMelody(g, 32, hook, 2, LeadPatch(), 0.16f, 12, {1.0f, 0.0f, 0.25f, 0.3f, false});
}

// 252.3 s to 291 s: the tube, the climax, stepping with the tiles.
void ComposeTube(const std::vector<double>& steps) {
    std::vector<double> beats = steps;
    // As in ComposeUrchin, the scene start goes in front of the recorded steps so that bar 0
    // begins with the scene.
    beats.insert(beats.begin(), kTubeStart);
    Groove g{beats, kFinaleStart};
    const Chord chords[4] = {kDm, kBb, kC, kA};
    int count = BarCount(g);
    const char* theme = "D6 . A5 . F5 . A5 D6 | F6 . . E6 D6 . C6 . | E6 . . C6 G5 . C6 E6 | "
                        "C#6 . . . E6 . . . | D6 . F6 . A6 . G6 F6 | E6 . D6 . F6 . D6 Bb5 | "
                        "C6 . E6 . G6 . E6 C6 | C#6 . E6 . A6 . . .";
    for (int bar = 0; bar < count; ++bar) {
        const Chord& c = chords[bar % 4];
        double from = StepTime(g, bar * 16);
        double to = std::min(StepTime(g, bar * 16 + 16), kFinaleStart);
        PlayPad(c, from, to, 0.13f, PadPatch());
        if (bar % 4 == 0) {
            Hit(Drum::Crash, from, 0.5f);
        }
        PlayDrumBar(g, bar, kFourFloorBusy, 1.0f);
        PlayBassBar(g, bar, c, "rrorrrorrrorrfor", 0.34f, BassPatch());
        PlayArpBar(g, bar, c, 3, 0.08f, PluckPatch());
    }
    // The theme is eight bars long, so this pass covers bars 4 to 11 and the next starts right
    // after it. Transposing by -12 turns the written D6 (86) into D5 (74).
    PlayMelody(g, 4, theme, 2, LeadPatch(), 0.19f, -12, {1.0f, 0.0f, 0.25f, 0.3f, false});
    PlayMelody(g, 12, theme, 2, LeadPatch(), 0.19f, -12, {1.0f, 0.0f, 0.25f, 0.3f, false});
    // A quiet, brighter copy doubles the second pass at the written pitch, an octave above the
    // main lead.
    Patch octave = LeadPatch();
    octave.cutoff = 1600;
    PlayMelody(g, 12, theme, 2, octave, 0.07f, 0, {1.0f, 0.3f, 0.3f, 0.3f, false});
}

// 291 s to the end: the logo on white; a soft close.
void ComposeFinale() {
    Patch pad = PadPatch();
    pad.amp = {1.5f, 2.0f, 1.0f, 2.0f};
    pad.cutoff = 500;
    Hit(Drum::SoftKick, kFinaleStart, 0.5f);
    Hit(Drum::Crash, kFinaleStart, 0.25f);
    const Chord chords[4] = {kDm9, kBbMaj7, kFMaj7, kDm9};
    for (int i = 0; i < 4; ++i) {
        double from = kFinaleStart + i * 4.0;
        // The last chord holds until one second before the end of the track, not for four seconds
        // like the others.
        double to = i == 3 ? kTrackSeconds - 1.0 : from + 4.0;
        PlayPad(chords[i], from, to, 0.1f, pad);
    }
    const char* melody = "A5 . . . D6 . C6 . | Bb5 . . . A5 . F5 . | A5 . . . C6 . . . | "
                         "D6 . . . . . . .";
    // Sixteen beats of one second. A token is two steps, or half a second, so each bar of eight
    // tokens lasts as long as one pad chord.
    Groove g{EvenBeats(kFinaleStart, kFinaleStart + 16.0, 1.0), kTrackSeconds};
    for (const MelodyNote& n : ParseMelody(melody)) {
        double at = StepTime(g, n.step * 2);
        // Each bell has a fixed length of three seconds, so the holds in the melody only space the
        // notes out.
        PlayBell(n.midi, at, 3.0, 0.09f, (n.step % 2) ? 0.3f : -0.3f);
    }
}

} // namespace

// Sets up the shared state, then composes the sections in playing order. Restarting both counters
// gives a second call the same seeds and hats as the first. The event lists are indexed without
// checks, so the simulation must deliver at least ten flashes, six bursts, two pulses and two
// jumps.
void ComposeSoundtrack(Mix& target) {
    mix = &target;
    seedCounter = 1;
    hatRound = 0;
    BuildKit();
    BeatClocks clocks = SimulateBeatClocks();
    const double tunnelDownbeat = clocks.tileBursts[0];
    // One pulse interval before the first pulse, the same time that ComposeGem gives its first
    // bar.
    const double gemDownbeat = 2 * clocks.gemPulses[0] - clocks.gemPulses[1];
    ComposeOpening(clocks.openingFlashes);
    ComposeTiles(clocks.openingFlashes, tunnelDownbeat);
    // The six bursts are shared out by scene: the first two to the tunnel, whose start is the
    // first, the next three to the gem and the last to the ball's pause.
    ComposeTunnel(tunnelDownbeat, gemDownbeat, {clocks.tileBursts[0], clocks.tileBursts[1]});
    ComposeGem(clocks.gemPulses, clocks.ballJumps[0],
               {clocks.tileBursts[2], clocks.tileBursts[3], clocks.tileBursts[4]});
    ComposeBall(clocks.ballJumps, kRibbonStart, clocks.tileBursts[5]);
    ComposeRibbon();
    ComposePlates();
    ComposeUrchin(clocks.urchinSteps, clocks.urchinJumps);
    ComposeTube(clocks.tubeSteps);
    ComposeFinale();
    // The target belongs to the caller, so no pointer to it is kept once the composition is done.
    mix = nullptr;
}
