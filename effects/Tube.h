// The wobbling tube: a stack of rings whose radius, sideways offset and texture twist follow sums
// of sine waves of the music time, drawn opaque and then half transparent; a white strobe now and
// then.
#pragma once

constexpr int tubeRingCount = 64;

// Per ring, 0..63.
extern float tubeTwist[tubeRingCount];  // added to the texture u of the ring
extern float tubeRadius[tubeRingCount]; // z half-axis; the x half-axis is 0.7 of it
extern float tubeOffset[tubeRingCount]; // sideways offset of the ring's centre

// Fills the three ring tables for the time parameter t (seconds).
void ComputeTubeProfile(double t);

void TubeSceneStart();
void DrawTube();
void TubeUpdate();
