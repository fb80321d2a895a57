/*
 * Draws a triangle strip through random points and, during the swirl, nine large turning planes
 * before it. RibbonSceneStart fixes the points; RibbonUpdate then turns the frame and moves the
 * two texture pairs that alternate along the strip. SwirlUpdate sets the planes' angle and alpha
 * and calls RibbonUpdate, so the ribbon carries on without a jump. The scream functions swap the
 * shared cross-fade images and the blend function, once per stage.
 */
#include "effects/Ribbon.h"

#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

#include <cmath>

RibbonPoint ribbonPoint[65];
RibbonTexPair ribbonTexA;
RibbonTexPair ribbonTexB;

namespace {

constexpr int32_t ribbonPoints = 64;
constexpr int32_t swirlStartTime = 167700;

// A draw of 0 gives -1, 50 gives 0 and 75 gives 0.5.
float RandomRibbonCoordinate() {
    return static_cast<float>(RandomInt(100) / 50.0 - 1);
}

// The index is 0 in the first 3.76 ms of the swirl; the checked read then gives entry 1.
int32_t SwirlIndex() {
    return static_cast<int32_t>((demoTime - swirlStartTime) / 3.76);
}

// Pair B is pair A mirrored through the middle of the texture: k = 1 gives A = (0.2, 0) and B =
// (0.8, 1). A stays within -0.2..0.2, so the ribbon's alpha, B's u, runs from 0.8 to 1.2, and
// OpenGL clamps what is above 1.
void SetRibbonTexCoords(int32_t k) {
    ribbonTexA = {CircleCos(k), CircleSin(k)};
    ribbonTexB = {1 - ribbonTexA.u, 1 - ribbonTexA.v};
}

void TexCoord(const RibbonTexPair& pair) {
    gl.glTexCoord2f(static_cast<GLfloat>(pair.u), static_cast<GLfloat>(pair.v));
}

// Vertices 0 and 65 are the origin, 1..64 the corner points; even ones carry ribbonTexA.
void DrawRibbonStrip() {
    gl.glBegin(GL_TRIANGLE_STRIP);
    for (int32_t n = 0; n <= ribbonPoints + 1; ++n) {
        TexCoord(n % 2 == 0 ? ribbonTexA : ribbonTexB);
        if (n == 0 || n == ribbonPoints + 1)
            gl.glVertex3f(0, 0, 0);
        else
            gl.glVertex3f(ribbonPoint[n].x, ribbonPoint[n].y, ribbonPoint[n].z);
    }
    gl.glEnd();
}

void LoadRibbonFrame() {
    gl.glLoadIdentity();
    gl.glTranslatef(-1, 0.2f, -4);
    gl.glRotatef(static_cast<GLfloat>(sceneAngleX), 1, 0, 0);
    gl.glRotatef(static_cast<GLfloat>(sceneAngleY), 0, 1, 0);
}

// Plane j of the swirl, drawn under the rotations of all planes before it.
void DrawSwirlPlane(int32_t j) {
    BindSlotTexture(fadeImage[1]);
    const double s = j / 10.0;
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(scenePosY));
    // scenePosX lies within -1..1, so plane 9 turns at most 9 degrees about each axis beyond plane
    // 8. glRotatef normalises its axis, so the 2s below do not double the angle.
    const auto angle = static_cast<GLfloat>(scenePosX * j);
    gl.glRotatef(angle, 0, 0, 1);
    gl.glRotatef(angle, 0, 2, 0);
    gl.glRotatef(angle, 2, 0, 0);
    const auto left = static_cast<GLfloat>(-6 - s);
    const auto right = static_cast<GLfloat>(6 - s);
    const auto depth = static_cast<GLfloat>(s);
    gl.glBegin(GL_QUADS);
    gl.glNormal3f(0, 0, 1);
    gl.glTexCoord2f(0, 1);
    gl.glVertex3f(left, -6, depth);
    gl.glTexCoord2f(1, 1);
    gl.glVertex3f(right, -6, depth);
    gl.glTexCoord2f(1, 0);
    gl.glVertex3f(right, 6, depth);
    gl.glTexCoord2f(0, 0);
    gl.glVertex3f(left, 6, depth);
    gl.glEnd();
}

void SetScreamImages(TextureSlot* image1, TextureSlot* image2) {
    fadeImage[1] = image1;
    fadeImage[2] = image2;
}

} // namespace

void RibbonSceneStart() {
    if (!EnterStage(stageRibbon))
        return;
    ReleaseSlot(texBCry1);
    ReleaseSlot(texBCry4);
    ResetCrossFade(&texBScream1, &texBScream4);
    ResetTiles(&texP2, 0.5, 0.2);
    sceneAngleX = 0;
    sceneAngleY = 0;
    sceneCounterA = 1;
    SetRibbonTexCoords(1);
    // Separate passes make the random draws go to all x, then all y, then all z; one merged loop
    // would give another shape from the same random sequence.
    for (int32_t n = 1; n <= ribbonPoints; ++n)
        ribbonPoint[n].x = RandomRibbonCoordinate();
    for (int32_t n = 1; n <= ribbonPoints; ++n)
        ribbonPoint[n].y = RandomRibbonCoordinate();
    for (int32_t n = 1; n <= ribbonPoints; ++n)
        ribbonPoint[n].z = RandomRibbonCoordinate();
}

void SwirlStart() {
    if (!EnterStage(stageSwirl))
        return;
    scenePosX = 5 * CircleCos(SwirlIndex());
    scenePosY = 0;
}

void ScreamInvertOn() {
    if (!EnterStage(stageInvertOn))
        return;
    SetScreamImages(&texBScream5, &texBScream5);
    // Black texels leave the background as it is, while bright ones take away what lies beneath.
    // The setting outlives this call; ScreamInvertOff goes back to additive blending.
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
}

void ScreamInvertOff() {
    if (!EnterStage(stageInvertOff))
        return;
    SetScreamImages(&texBScream1, &texBScream4);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void ScreamFlicker() {
    if (!EnterStage(stageFlicker))
        return;
    SetScreamImages(&texBScream5, &texBScream5);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
}

void DrawRibbon() {
    LoadRibbonFrame();
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(ribbonTexB.u));
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt4);
    DrawRibbonStrip();
    gl.glDisable(GL_TEXTURE_2D);
}

// The planes share one matrix, so each adds its rotations to those of the planes before it.
void DrawSwirl() {
    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -10);
    gl.glEnable(GL_TEXTURE_2D);
    for (int32_t j = 1; j <= 9; ++j)
        DrawSwirlPlane(j);
    // Loads a fresh matrix, so the planes' piled-up rotations do not reach the ribbon.
    LoadRibbonFrame();
    gl.glColor4f(0.5f, 0.5f, 0.5f, 1);
    BindSlotTexture(&texDirt4);
    DrawRibbonStrip();
    gl.glDisable(GL_TEXTURE_2D);
}

void RibbonUpdate() {
    sceneAngleX = sceneAngleX + 0.1;
    sceneAngleY = sceneAngleY + 0.3;
    const int32_t k = sceneCounterA;
    SetRibbonTexCoords(k);
    sceneCounterA = k < 1270 ? k + 1 : 10;
}

void SwirlUpdate() {
    scenePosX = 5 * CircleCos(SwirlIndex());
    // Rises and falls in straight lines: 0 at 350 ms into the swirl, 1 at 2350 ms and 0 again at
    // 4350 ms. Outside that span it is negative, which counts as alpha 0.
    scenePosY = 1 - std::fabs((demoTime - swirlStartTime) / 2000.0 - 1.175);
    RibbonUpdate();
}
