#include "effects/CrossFade.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "platform/GlApi.h"

#include <cmath>

double fadeAlpha[3];
TextureSlot* fadeImage[3];
int32_t fadePhase = 0;

namespace {

constexpr double fadeOutStep = 0.0025; // phase 1: image 1 out, image 2 in, about 400 calls
constexpr double fadeBackStep = 0.01;  // phase 2: image 1 back four times as fast

void DrawFullScreenImage(int j) {
    BindSlotTexture(fadeImage[j]);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(fadeAlpha[j]));
    TexQuad(6);
}

// Both tests in one call: the call that ends phase 1 already takes the first step of phase 2.
void StepFade() {
    if (fadePhase == 1) {
        if (fadeAlpha[1] > 0) {
            fadeAlpha[1] = fadeAlpha[1] - fadeOutStep;
            fadeAlpha[2] = fadeAlpha[2] + fadeOutStep;
        } else {
            fadePhase = 2;
        }
    }
    if (fadePhase == 2) {
        if (fadeAlpha[2] > 0) {
            fadeAlpha[2] = fadeAlpha[2] - fadeBackStep;
            fadeAlpha[1] = fadeAlpha[1] + fadeBackStep;
        } else {
            fadePhase = 1;
        }
    }
}

} // namespace

void ResetCrossFade(TextureSlot* image1, TextureSlot* image2) {
    fadeAlpha[1] = 1;
    fadeAlpha[2] = 0;
    fadePhase = 1;
    fadeImage[1] = image1;
    fadeImage[2] = image2;
}

void InitCrossFade() {
    ResetCrossFade(&texBneedles1, &texBneedles4);
}

void OpeningSceneStart() {
    if (!EnterStage(stageOpening))
        return;
    ReleaseSlot(texLoading);
    // The first frame of the opening draws its image invisible.
    fadeAlpha[1] = 0;
    fadePhase = 1;
    fadeImage[1] = &texBneedles1;
    fadeImage[2] = &texBneedles4;
}

void DrawOpeningPulse() {
    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -10);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(fadeImage[1]);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(fadeAlpha[1]));
    TexQuad(6);
    gl.glDisable(GL_TEXTURE_2D);
    // For the next frame: |cos| of the music time, entries 360..1279 over the opening.
    const auto index = static_cast<int32_t>(std::trunc(demoTime / 14.14)) + 360;
    fadeAlpha[1] = std::fabs(5 * CircleCos(index));
}

// Leaves colour (1, 1, 1, image 2's alpha), texture coordinate (0, 0) and texturing off: the
// tunnel and the gem scene draw in that colour.
void DrawCrossFade() {
    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -10);
    gl.glEnable(GL_TEXTURE_2D);
    DrawFullScreenImage(1);
    DrawFullScreenImage(2);
    gl.glDisable(GL_TEXTURE_2D);
    StepFade();
}
