// What the browser's sound back end adds to the sound module: the user gesture that lets a page
// start audio, decoding the music while the pictures load, and the pauses the page makes.
#pragma once

#include <cstdint>

// A click on the page's element `elementId` makes (or resumes) the back end's audio output,
// when the check box `checkBoxId` is checked at that moment.
void SoundStartOnClick(const char* elementId, const char* checkBoxId);

// Starts decoding the file for the audio output the click made, so that opening it later waits
// less; without that output it does nothing.
void SoundStartDecoding(const char* path);

// True while the playing track's clock stands because the page is hidden or its sound was
// suspended or interrupted; the position moves again from the same sample once it is false.
bool SoundPaused();

// True while the playing track's position runs ahead of what is heard by an output latency the
// browser cannot be asked for safely (Firefox: tens of ms, more than a frame's paint lead).
bool SoundLatencyUnread();

// The next track plays from `ms` into it, and its position reads `ms` plus the time since it
// started (a seam for tests and developers: the page's `from` address value); 0 by default.
// Above 0 the track stands at `ms` once played, until SoundReleaseStart starts it: the steps
// before it run first, muted, which takes seconds.
void SoundStartFrom(int32_t ms);
bool SoundStartHeld();
void SoundReleaseStart();
