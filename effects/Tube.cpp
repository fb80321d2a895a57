/*
 * Draws a tube of stacked rings twice, with two textures, and steps the tile grid on a beat.
 * TubeSceneStart prepares the first profile; after that DrawTube sets sceneAngleX from the music
 * clock and TubeUpdate computes the next profile from it, so a frame shows the shape made by the
 * update before. scenePosX is the tilt and scenePosY the second layer's texture scale.
 */
#include "effects/Tube.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

#include <cmath>

float tubeTwist[tubeRingCount];
float tubeRadius[tubeRingCount];
float tubeOffset[tubeRingCount];

namespace {

// A ring has 17 segments of the ring tables' step, so the last one lies over the first.
constexpr int ringSegments = 17;

// Segment 16 has u from 4 to 4.25 and segment 0 from 0 to 0.25, before the twist. They differ by a
// whole number, so a repeating texture lines up where the two overlap.
void TubeCorner(int i, int j, double vScale) {
    const double u = j / 4.0 + tubeTwist[i];
    const double v = i / 11.6363 * vScale;
    gl.glTexCoord2f(static_cast<GLfloat>(u), static_cast<GLfloat>(v));
    const double x = tubeRadius[i] * 0.7 * ringCos[j] + tubeOffset[i];
    const double z = tubeRadius[i] * ringSin[j];
    gl.glVertex3f(static_cast<GLfloat>(x), static_cast<GLfloat>(i / 8.0), static_cast<GLfloat>(z));
}

void DrawTubeBands(double vScale) {
    gl.glBegin(GL_QUADS);
    for (int i = 0; i < tubeRingCount - 1; ++i) {
        for (int j = 0; j < ringSegments; ++j) {
            TubeCorner(i, j, vScale);
            TubeCorner(i + 1, j, vScale);
            TubeCorner(i + 1, j + 1, vScale);
            TubeCorner(i, j + 1, vScale);
        }
    }
    gl.glEnd();
}

int32_t NextTubeCounter(int32_t counter) {
    return counter < 1270 ? counter + 1 : 20;
}

} // namespace

// Six sines per ring in double precision; the tables keep singles.
void ComputeTubeProfile(double t) {
    for (int i = 0; i < tubeRingCount; ++i) {
        const double r = i;
        tubeTwist[i] = static_cast<float>(0.35 * std::sin(0.78 * t + r / 12) +
                                          0.35 * std::sin(-1.23 * t + r / 18));
        // The sines add at most 0.45 either way, so the radius stays within 0.35..1.25 and the
        // tube never closes.
        tubeRadius[i] =
            static_cast<float>(0.15 * std::sin(-0.8 * t + r / 3) + 0.3 * std::sin(r / 8 + t) + 0.8);
        tubeOffset[i] =
            static_cast<float>(0.25 * std::sin(1.23 * t + r / 5) + 0.3 * std::sin(0.9 * t + r / 6));
    }
}

void TubeSceneStart() {
    if (!EnterStage(stageTube))
        return;
    ResetTiles(&texP3, 0.5, -0.25);
    scenePosX = 0;
    scenePosY = 0;
    sceneCounterA = 540;
    sceneCounterB = 100;
    // Clears a beat the scene before may have left pending, which would step the tiles on the
    // first update.
    sceneCounterC = 0;
    // Only the first frame is drawn from this slower time; DrawTube switches to seconds.
    sceneAngleX = demoTime / 10000.0;
    ComputeTubeProfile(sceneAngleX);
    beatInterval2 = 450;
    beatNext2 = demoTime + 450;
}

void DrawTube() {
    gl.glLoadIdentity();
    sceneAngleX = demoTime / 1000.0;
    gl.glTranslatef(0, -3, -7);
    gl.glRotatef(static_cast<GLfloat>(scenePosX), 1, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt3);
    gl.glColor4f(1, 1, 1, 1);
    DrawTubeBands(1);
    BindSlotTexture(&texDirt4);
    gl.glColor4f(1, 1, 1, 0.5f);
    DrawTubeBands(scenePosY);
    gl.glDisable(GL_TEXTURE_2D);
}

void TubeUpdate() {
    ComputeTubeProfile(sceneAngleX);
    // The table value lies within -0.2..0.2, so the tilt swings between 5 and 65 degrees.
    scenePosX = 150 * CircleCos(sceneCounterA) + 35;
    sceneCounterA = NextTubeCounter(sceneCounterA);
    scenePosY = CircleCos(sceneCounterB);
    sceneCounterB = NextTubeCounter(sceneCounterB);
    // The strobe: the clear colour set here opens the next frame.
    if (RandomInt(50) == 1)
        gl.glClearColor(1, 1, 1, 1);
    else
        gl.glClearColor(0, 0, 0, 1);
    if (sceneCounterC == 1) {
        StepTiles252();
        // The next beat counts from the update that carries this one out: due at 1450 but carried
        // out at 1480, it is next due at 1930. This must come before the test below, or the old
        // time would raise the flag again.
        beatNext2 = demoTime + beatInterval2;
        sceneCounterC = 0;
    }
    if (beatNext2 <= demoTime)
        sceneCounterC = 1;
}
