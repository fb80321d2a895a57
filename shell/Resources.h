// The texture slots, the speck field and the particle arrays, and the loading sequence that
// fills them.
#pragma once

struct ImageTexture;
struct SpeckField;
struct ParticleArray;

using TextureSlot = ImageTexture*;

extern TextureSlot texLoading, texDirt, texDirt2, texDirt3, texDirt4, texDirt5, texFlare, texP1,
    texP2, texP3, texAlogo, texAleft, texAright, texBneedles1, texBneedles4, texBhand1, texBhand4,
    texBCry1, texBCry4, texBScream1, texBScream4, texBScream5;

extern SpeckField* speckField;
extern ParticleArray* tunnelParticles;
extern ParticleArray* cloudParticles;

extern double loadProgress;
extern double loadStep;

void LoadResources();
void ReleaseResources();

// Releases the texture a slot holds; the slot then holds nothing, so a later bind of it binds
// no texture and a second release does nothing.
void ReleaseSlot(TextureSlot& slot);
