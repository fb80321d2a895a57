// What the browser's sound back end adds to the sound module: the user gesture that lets a page
// start audio, and decoding the music while the pictures load.
#pragma once

// A click on the page's element `elementId` makes (or resumes) the back end's audio output,
// when the check box `checkBoxId` is checked at that moment.
void SoundStartOnClick(const char* elementId, const char* checkBoxId);

// Starts decoding the file for the audio output the click made, so that opening it later waits
// less; without that output it does nothing.
void SoundDecodeAhead(const char* path);
