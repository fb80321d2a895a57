#include "effects/Gem.h"

#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/ParticleArray.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

GemTexPair gemTexCoord[5];
GemTexStep gemTexDrift[5];

namespace {

constexpr int32_t cloudSize = 100;

struct Point3 {
    GLfloat x, y, z;
};

// Rim corners R2..R6 (R6 closes the rim at R1) and the spoke tips, twice as far out.
constexpr Point3 rimStart = {0, 0.5f, 0};
constexpr Point3 rim[5] = {
    {0.5f, 0, 0}, {0.25f, -0.4f, 0}, {-0.25f, -0.4f, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}};
constexpr Point3 spokeRoot[5] = {
    {0, 0.5f, 0}, {0.5f, 0, 0}, {0.25f, -0.4f, 0}, {-0.25f, -0.4f, 0}, {-0.5f, 0, 0}};
constexpr Point3 spokeTip[5] = {
    {0, 1, 0}, {1, 0, 0}, {0.5f, -0.8f, 0}, {-0.5f, -0.8f, 0}, {-1, 0, 0}};

void Vertex(const Point3& p) {
    gl.glVertex3f(p.x, p.y, p.z);
}

// The apex and R1 set no texture coordinate: they take whatever is current.
void DrawGemFan(GLfloat apexZ) {
    gl.glBegin(GL_TRIANGLE_FAN);
    gl.glNormal3f(0, 0, 1);
    gl.glVertex3f(0, 0, apexZ);
    Vertex(rimStart);
    for (int k = 0; k < 5; ++k) {
        gl.glTexCoord2f(static_cast<GLfloat>(gemTexCoord[k].u),
                        static_cast<GLfloat>(gemTexCoord[k].v));
        Vertex(rim[k]);
    }
    gl.glEnd();
}

struct GemFrame {
    Turn turns[2];
};

GemFrame LoadGemFrame() {
    const GemFrame frame = {{{sceneAngleX, 1, 0, 0}, {sceneAngleY, 0, 1, 0}}};
    gl.glLoadIdentity();
    gl.glTranslatef(static_cast<GLfloat>(scenePosX), static_cast<GLfloat>(scenePosY),
                    static_cast<GLfloat>(scenePosZ));
    ApplyTurns(frame.turns, 2);
    return frame;
}

double RandomTenth() {
    return RandomInt(10) / 10.0;
}

double RandomCloudCoordinate() {
    return (RandomInt(500) - 250) / 100.0;
}

void FillCloud() {
    for (int32_t i = 1; i <= cloudSize; ++i) {
        Particle& p = (*cloudParticles)[i];
        p.x = RandomCloudCoordinate();
        p.y = RandomCloudCoordinate();
        p.z = RandomCloudCoordinate();
        p.alpha = RandomInt(100) / 100.0;
    }
}

void FlashCloud() {
    for (int32_t i = 1; i <= cloudSize; ++i)
        (*cloudParticles)[i].alpha = 1 - RandomInt(10) / 100.0;
}

void DimCloud() {
    for (int32_t i = 1; i <= cloudSize; ++i)
        (*cloudParticles)[i].alpha = (*cloudParticles)[i].alpha - 0.01;
}

// A drift reverses on the step that leaves 0..2 and brings the value back on the next.
void DriftAxis(double& value, double& step) {
    value = value + step;
    if (value > 2 || value < 0)
        step = -step;
}

void DriftRim() {
    for (int k = 0; k < 5; ++k) {
        DriftAxis(gemTexCoord[k].u, gemTexDrift[k].du);
        DriftAxis(gemTexCoord[k].v, gemTexDrift[k].dv);
    }
}

} // namespace

void GemSceneStart() {
    if (!EnterStage(stageGem))
        return;
    ReleaseSlot(texBneedles1);
    ReleaseSlot(texBneedles4);
    ResetCrossFade(&texBhand1, &texBhand4);
    ResetTiles(&texP1, 0.5, 0.2);
    scenePosX = -0.5;
    scenePosY = -0.3;
    scenePosZ = -3;
    sceneAngleX = 0;
    sceneAngleY = 0;
    for (GemTexPair& pair : gemTexCoord) {
        pair.u = RandomTenth();
        pair.v = RandomTenth();
    }
    gemTexDrift[0] = {0.01, -0.01};
    gemTexDrift[1] = {-0.01, 0.01};
    gemTexDrift[2] = {-0.01, 0.01};
    gemTexDrift[3] = {0.01, 0.01};
    gemTexDrift[4] = {-0.01, 0.01};
    FillCloud();
    beatInterval = 1960;
    beatNext = demoTime + 1960;
    sceneCounterA = 0;
}

void DrawGem() {
    DrawGemFan(0.2f);
    DrawGemFan(-0.2f);
}

// The gem, wire frame, spokes and tip sprites set no colour: they dim with the cross-fade's
// second image. Only the cloud sprites carry their own alpha.
void DrawGemScene() {
    LoadGemFrame();
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texFlare);
    DrawGem();

    gl.glDisable(GL_TEXTURE_2D);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawGem();
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    gl.glBegin(GL_LINES);
    for (int k = 0; k < 5; ++k) {
        Vertex(spokeRoot[k]);
        Vertex(spokeTip[k]);
    }
    gl.glEnd();

    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texFlare);
    for (const Point3& tip : spokeTip) {
        const GemFrame frame = LoadGemFrame();
        DrawFacingSprite(frame.turns, 2, tip.x, tip.y, tip.z, 0.12);
    }
    for (int32_t i = 1; i <= cloudSize; ++i) {
        const Particle& p = (*cloudParticles)[i];
        const double colour[4] = {1, 1, 1, p.alpha};
        const GemFrame frame = LoadGemFrame();
        DrawFacingSprite(frame.turns, 2, p.x, p.y, p.z, 0.05, colour);
    }
    gl.glDisable(GL_TEXTURE_2D);
}

// The beat is seen on one update and flashed on the next; the interval counts from the flash.
void GemSceneUpdate() {
    sceneAngleX = sceneAngleX + 0.1;
    sceneAngleY = sceneAngleY + 0.4;
    if (sceneCounterA == 1) {
        beatNext = demoTime + beatInterval;
        sceneCounterA = 0;
        FlashCloud();
    }
    if (beatNext <= demoTime)
        sceneCounterA = 1;
    else
        DimCloud();
    DriftRim();
}
