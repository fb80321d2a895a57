/*
 * Draws the logo finale: a centre picture with a half-picture strip on either side. LogoSceneStart
 * sets the images, alphas and blending when the stage is entered; until then the image pointers
 * are null, so it has to come before drawing. The draw functions read the shared alphas, and the
 * fade functions move them one step per call.
 */
#include "effects/Logo.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "platform/GlApi.h"

TextureSlot* logoImage = nullptr;
TextureSlot* leftImage = nullptr;
TextureSlot* rightImage = nullptr;
double logoAlpha = 0, leftAlpha = 0, rightAlpha = 0;

namespace {

enum class StripHalf { first, second };

// A 1 x 0.5 strip showing the upper (v 0..0.5) or lower (v 0.5..1) half of its picture upright.
void DrawStrip(TextureSlot* image, double alpha, StripHalf half) {
    const GLfloat top = half == StripHalf::first ? 0.0f : 0.5f;
    const GLfloat bottom = top + 0.5f;
    BindSlotTexture(image);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(alpha));
    gl.glBegin(GL_QUADS);
    gl.glNormal3f(0, 0, 1);
    gl.glTexCoord2f(0, bottom);
    gl.glVertex3f(-0.5f, -0.25f, 0);
    gl.glTexCoord2f(1, bottom);
    gl.glVertex3f(0.5f, -0.25f, 0);
    gl.glTexCoord2f(1, top);
    gl.glVertex3f(0.5f, 0.25f, 0);
    gl.glTexCoord2f(0, top);
    gl.glVertex3f(-0.5f, 0.25f, 0);
    gl.glEnd();
}

void DrawLogo(StripHalf leftHalf, StripHalf rightHalf) {
    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -4);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(logoImage);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(logoAlpha));
    TexQuad(0.5);
    gl.glTranslatef(-0.8f, 0, 0);
    DrawStrip(leftImage, leftAlpha, leftHalf);
    // Translations add up: the right strip lands at -0.8 + 1.55 = 0.75.
    gl.glTranslatef(1.55f, 0, 0);
    DrawStrip(rightImage, rightAlpha, rightHalf);
    gl.glDisable(GL_TEXTURE_2D);
}

// The alphas may overshoot 1 or undershoot 0 by less than a step and stay there.
void FadeStripsOut() {
    if (rightAlpha > 0)
        rightAlpha -= 0.04;
    if (leftAlpha > 0)
        leftAlpha -= 0.04;
}

} // namespace

void LogoSceneStart() {
    if (!EnterStage(stageLogo))
        return;
    gl.glClearColor(1, 1, 1, 1);
    // With this blending a picture at alpha 0 leaves the white background unchanged, which the
    // fades depend on.
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    leftImage = &texAleft;
    rightImage = &texAright;
    logoImage = &texAlogo;
    leftAlpha = 0;
    rightAlpha = 0;
    logoAlpha = 1;
}

// Shows the left picture's lower half and the right one's upper half; DrawLogoB swaps them.
void DrawLogoA() {
    DrawLogo(StripHalf::second, StripHalf::first);
}

void DrawLogoB() {
    DrawLogo(StripHalf::first, StripHalf::second);
}

// From 0 this takes about 100 calls, against about 25 for fading out.
void SideImagesFadeIn() {
    if (rightAlpha < 1)
        rightAlpha += 0.01;
    if (leftAlpha < 1)
        leftAlpha += 0.01;
}

void SideImagesFadeOut() {
    FadeStripsOut();
}

// The logo uses the strips' step, so pictures starting at equal alpha vanish together.
void LogoFadeOut() {
    FadeStripsOut();
    if (logoAlpha > 0)
        logoAlpha -= 0.04;
}
