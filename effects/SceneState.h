// What the scenes share: the texture slots, speck field and particle arrays the loading fills,
// the presentation clock, variables each scene gives its own meaning, and drawing patterns
// several scenes use.
#pragma once

#include <GL/glu.h>
#include <cstdint>

struct ImageTexture;
struct SpeckField;
struct ParticleArray;

// Filled by the loading sequence; scenes release some of them once they are done with them.
using TextureSlot = ImageTexture*;

extern TextureSlot texLoading, texDirt, texDirt2, texDirt3, texDirt4, texDirt5, texFlare, texP1,
    texP2, texP3, texAlogo, texAleft, texAright, texBneedles1, texBneedles4, texBhand1, texBhand4,
    texBCry1, texBCry4, texBScream1, texBScream4, texBScream5;

extern SpeckField* speckField;
extern ParticleArray* tunnelParticles;
extern ParticleArray* cloudParticles;

extern double loadProgress;
extern double loadStep;

// Releases the texture a slot holds; the slot then holds nothing, so a later bind of it binds
// no texture and a second release does nothing.
void ReleaseSlot(TextureSlot& slot);

extern double scenePosX, scenePosY, scenePosZ;
extern double sceneAngleX, sceneAngleY, sceneAngleZ; // degrees
extern int32_t sceneCounterA, sceneCounterB, sceneCounterC;
extern GLUquadric* sceneQuadric;

// Playback position of the music in ms, read once per frame.
extern int32_t demoTime;
// Scene-stage marker; only rises.
extern int32_t sceneStage;
// Beat clock.
extern int32_t beatNext, beatInterval, beatNext2, beatInterval2;

// One rotation of an object frame: glRotatef(angle, x, y, z).
struct Turn {
    double angle, x, y, z;
};

// Applies the rotations in order.
void ApplyTurns(const Turn* turns, int count);

// Facing sprite: inside a frame built with `turns`, translate to (x, y, z), undo the turns in
// reverse order with negated angles, then draw TexQuad(halfSize), which then faces the viewer.
// A sprite with a colour of its own (rgba, four values) sets it just before its square.
void DrawFacingSprite(const Turn* turns, int count, double x, double y, double z, double halfSize,
                      const double* rgba = nullptr);

// Binds the GL texture that a texture slot holds now. A slot whose texture has been released
// binds no texture (name 0), so a scene whose set-up was skipped never uses a deleted name.
void BindSlotTexture(ImageTexture* const* slot);
