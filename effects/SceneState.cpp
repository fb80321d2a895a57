/*
 * Holds the state the scenes share, with helpers for textures and sprites. Scenes bind through a
 * slot's address, so BindSlotTexture sees what the slot holds at that moment, and a slot cleared
 * by ReleaseSlot is empty for later binds too. ApplyTurns and DrawFacingSprite work as a pair on
 * the current matrix and must be given the same turns.
 */
#include "effects/SceneState.h"

#include "effects/RenderState.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "engine/SpeckField.h"
#include "platform/GlApi.h"

double scenePosX = 0, scenePosY = 0, scenePosZ = 0;
double sceneAngleX = 0, sceneAngleY = 0, sceneAngleZ = 0;
int32_t sceneCounterA = 0, sceneCounterB = 0, sceneCounterC = 0;
GLUquadric* sceneQuadric = nullptr;

// Pointers at namespace scope start null, so a bind before loading selects texture name 0.
TextureSlot texLoading, texDirt, texDirt2, texDirt3, texDirt4, texDirt5, texFlare, texP1, texP2,
    texP3, texAlogo, texAleft, texAright, texBneedles1, texBneedles4, texBhand1, texBhand4,
    texBCry1, texBCry4, texBScream1, texBScream4, texBScream5;

SpeckField* speckField = nullptr;
ParticleArray* tunnelParticles = nullptr;
ParticleArray* cloudParticles = nullptr;

double loadProgress = 0;
double loadStep = 0;

int32_t demoTime = 0;
int32_t sceneStage = 0;
int32_t beatNext = 0, beatInterval = 0, beatNext2 = 0, beatInterval2 = 0;

void ApplyTurns(const Turn* turns, int count) {
    for (int i = 0; i < count; ++i)
        gl.glRotatef(static_cast<GLfloat>(turns[i].angle), static_cast<GLfloat>(turns[i].x),
                     static_cast<GLfloat>(turns[i].y), static_cast<GLfloat>(turns[i].z));
}

// For turns A, B, C the matrix becomes A B C T C' B' A', where T is the move and ' marks an
// inverse: the turns carry the sprite's centre but leave its square unturned. The matrix is not
// restored, so reload it before the next sprite.
void DrawFacingSprite(const Turn* turns, int count, double x, double y, double z, double halfSize,
                      const double* rgba) {
    gl.glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
    for (int i = count - 1; i >= 0; --i)
        gl.glRotatef(static_cast<GLfloat>(-turns[i].angle), static_cast<GLfloat>(turns[i].x),
                     static_cast<GLfloat>(turns[i].y), static_cast<GLfloat>(turns[i].z));
    if (rgba)
        gl.glColor4f(static_cast<GLfloat>(rgba[0]), static_cast<GLfloat>(rgba[1]),
                     static_cast<GLfloat>(rgba[2]), static_cast<GLfloat>(rgba[3]));
    TexQuad(halfSize);
}

void BindSlotTexture(ImageTexture* const* slot) {
    const ImageTexture* texture = slot ? *slot : nullptr;
    gl.glBindTexture(GL_TEXTURE_2D, texture ? texture->glName : 0);
}

void ReleaseSlot(TextureSlot& slot) {
    if (!slot)
        return;
    slot->Release();
    slot = nullptr;
}
