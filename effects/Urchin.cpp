/*
 * Draws a spinning ball of spokes, each a copy of one waving curve turned its own way, with flare
 * sprites along them and a textured sphere over the top. UrchinSceneStart lays out the curve,
 * picks the spoke directions and starts two beat clocks. UrchinUpdate moves the spin and the wave;
 * one clock makes the ball jump, the other steps the tiles. Both arrays are used from index 1.
 */
#include "effects/Urchin.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

UrchinCurvePoint urchinCurve[urchinCurveLength + 1];
UrchinSpoke urchinSpoke[urchinSpokeCount + 1];

namespace {

// The ball's spin followed by the direction of spoke s.
struct SpokeFrame {
    Turn turns[6];
};

// The order matters: the spin comes first and turns the whole ball, and the spoke's own angles act
// inside it. DrawFacingSprite needs this same list to undo the turns.
SpokeFrame SpokeTurns(int s) {
    const UrchinSpoke& spoke = urchinSpoke[s];
    return SpokeFrame{{{sceneAngleX, 1, 0, 0},
                       {sceneAngleY, 0, 1, 0},
                       {sceneAngleZ, 0, 0, 1},
                       {static_cast<double>(spoke.x), 1, 0, 0},
                       {static_cast<double>(spoke.y), 0, 1, 0},
                       {static_cast<double>(spoke.z), 0, 0, 1}}};
}

void LoadBallCentre() {
    gl.glLoadIdentity();
    gl.glTranslatef(static_cast<GLfloat>(scenePosX), static_cast<GLfloat>(scenePosY),
                    static_cast<GLfloat>(scenePosZ));
}

void LoadSpokeFrame(const SpokeFrame& frame) {
    LoadBallCentre();
    ApplyTurns(frame.turns, 6);
}

void CurveVertex(const UrchinCurvePoint& p) {
    gl.glVertex3f(static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z));
}

void DrawSpokeLines() {
    for (int s = 1; s <= urchinSpokeCount; ++s) {
        LoadSpokeFrame(SpokeTurns(s));
        gl.glBegin(GL_LINE_STRIP);
        gl.glVertex3f(0, 0, 0);
        for (int k = 1; k <= urchinCurveLength; ++k)
            CurveVertex(urchinCurve[k]);
        gl.glEnd();
    }
}

void DrawSpokeFlares() {
    for (int s = 1; s <= urchinSpokeCount; ++s) {
        const SpokeFrame frame = SpokeTurns(s);
        for (int k = 1; k <= urchinCurveLength; ++k) {
            const UrchinCurvePoint& p = urchinCurve[k];
            // Reloaded for every flare, because DrawFacingSprite leaves the matrix moved and
            // unturned.
            LoadSpokeFrame(frame);
            DrawFacingSprite(frame.turns, 6, p.x, p.y, p.z, 0.035);
        }
    }
}

// The shell takes the orientation of the last spoke on top of the ball's spin.
void DrawShell() {
    LoadSpokeFrame(SpokeTurns(urchinSpokeCount));
    sceneQuadric = gl.gluNewQuadric();
    gl.gluQuadricTexture(sceneQuadric, GL_TRUE);
    gl.glColor4f(0.8f, 0.8f, 0.7f, 0.8f);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt4);
    gl.gluSphere(sceneQuadric, 2.4, 15, 15);
    gl.glDisable(GL_TEXTURE_2D);
    gl.gluDeleteQuadric(sceneQuadric);
    sceneQuadric = nullptr;
}

void MoveWave() {
    for (int k = 1; k <= urchinCurveLength; ++k) {
        UrchinCurvePoint& p = urchinCurve[k];
        // Phases are even, so one rising by 2 lands exactly on 1280, the last table entry, before
        // it goes back to 20.
        if (p.phase < 1280)
            p.phase += 2;
        else
            p.phase = 20;
        p.y = 4 * CircleCos(p.phase);
    }
}

void JumpBall() {
    // A draw of 0 gives -1.5 and 150 gives 0, the middle; for the depth below, a draw of 40 gives
    // -4.
    scenePosX = RandomInt(300) / 100.0 - 1.5;
    scenePosY = RandomInt(300) / 100.0 - 1.5;
    scenePosZ = -(RandomInt(80) / 10.0);
}

} // namespace

void UrchinSceneStart() {
    if (!EnterStage(stageUrchin))
        return;
    ResetTiles(&texP3, 0, -1.25);
    // The three scene angles are not reset here, so the ball starts from those the scene before
    // left.
    scenePosX = 0;
    scenePosY = 0;
    scenePosZ = -6;
    for (int k = 1; k <= urchinCurveLength; ++k) {
        UrchinCurvePoint& p = urchinCurve[k];
        // Neighbours lie 30 entries, or 0.15 radians, apart, which bends the curve into a wave.
        // Point 1 starts at phase 360, where y is about -0.18.
        p.phase = 30 * k + 330;
        p.x = k / 5.0;
        p.y = 4 * CircleCos(p.phase);
        p.z = 0;
    }
    for (int s = 1; s <= urchinSpokeCount; ++s) {
        urchinSpoke[s].x = RandomInt(360);
        urchinSpoke[s].y = RandomInt(360);
        urchinSpoke[s].z = RandomInt(360);
    }
    beatInterval = 900;
    beatInterval2 = 450;
    beatNext = demoTime + 900;
    beatNext2 = demoTime + 450;
}

void DrawUrchin() {
    gl.glColor4f(1, 1, 1, 1);
    DrawSpokeLines();
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texFlare);
    LoadBallCentre();
    TexQuad(0.1);
    DrawSpokeFlares();
    gl.glDisable(GL_TEXTURE_2D);
    // SetupRenderState turns the depth test off, so the shell blends over the spokes only when
    // drawn after them.
    DrawShell();
}

// Each clock's event is seen on one update and carried out on the next; the flags count as set
// only when they equal 1 (the plate scene leaves other values in them).
void UrchinUpdate() {
    sceneAngleX += 0.2;
    sceneAngleY += 0.2;
    sceneAngleZ += 0.2;
    MoveWave();
    if (sceneCounterC == 1) {
        JumpBall();
        // Must move on before the tests below; the old time would raise the flag again and the
        // ball would jump on every update.
        beatNext = demoTime + beatInterval;
        sceneCounterC = 0;
    }
    if (sceneCounterB == 1) {
        StepTiles219();
        beatNext2 = demoTime + beatInterval2;
        sceneCounterB = 0;
    }
    if (beatNext <= demoTime)
        sceneCounterC = 1;
    if (beatNext2 <= demoTime)
        sceneCounterB = 1;
}
