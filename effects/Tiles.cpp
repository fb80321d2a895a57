#include "effects/Tiles.h"

#include "effects/SceneState.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

double tileX[8], tileY[8], tileZ[8];
double tileOffsetX[8], tileOffsetY[8], tileOffsetZ[8];
bool tileBurst = false;
int32_t tileSettled = 0;
TextureSlot* tileImage = nullptr;
double tileU0 = 0;
double tileShiftX = 0;
double jitterTable[11];

namespace {

constexpr int tileCount = 8;
constexpr int offsetComponents = 3 * tileCount;

int Column(int k) {
    return k % 2;
}
int Row(int k) {
    return k / 2;
}
double HomeX(int k) {
    return 0.5 + Column(k);
}
double HomeY(int k) {
    return -2.5 - Row(k);
}

// Shift of one corner; zero for the plain draw.
struct CornerShift {
    double x, y, z;
};

// The jittered draw's three draws for one corner, in the order z, y, x.
CornerShift RandomShift() {
    const int32_t rz = RandomInt(10);
    const int32_t ry = RandomInt(10);
    const int32_t rx = RandomInt(10);
    return {jitterTable[rx], jitterTable[ry], jitterTable[rz]};
}

void Corner(double s, double t, double x, double y, double z, bool jittered) {
    gl.glTexCoord2f(static_cast<GLfloat>(s), static_cast<GLfloat>(t));
    const CornerShift shift = jittered ? RandomShift() : CornerShift{0, 0, 0};
    gl.glVertex3f(static_cast<GLfloat>(x + shift.x), static_cast<GLfloat>(y + shift.y),
                  static_cast<GLfloat>(z + shift.z));
}

// Tile k shows a quarter of the region's width and a quarter of the picture's height; the top
// row shows the texture rows from t = 0.
void TileQuad(int k, bool jittered) {
    const double x = tileX[k] + tileOffsetX[k];
    const double y = tileY[k] + tileOffsetY[k];
    const double z = tileZ[k] + tileOffsetZ[k];
    const double s0 = tileU0 + 0.25 * Column(k);
    const double s1 = s0 + 0.25;
    const double tTop = 0.25 * Row(k);
    const double tBottom = 0.25 * (Row(k) + 1);
    gl.glNormal3f(0, 0, 1);
    Corner(s0, tBottom, x - 0.5, y - 0.5, z, jittered);
    Corner(s1, tBottom, x + 0.5, y - 0.5, z, jittered);
    Corner(s1, tTop, x + 0.5, y + 0.5, z, jittered);
    Corner(s0, tTop, x - 0.5, y + 0.5, z, jittered);
}

void TileBatch(bool jittered) {
    gl.glBegin(GL_QUADS);
    for (int k = 0; k < tileCount; ++k)
        TileQuad(k, jittered);
    gl.glEnd();
}

void TranslateGrid() {
    gl.glLoadIdentity();
    gl.glTranslatef(static_cast<GLfloat>(tileShiftX), 0, -4);
}

double BurstOffset() {
    return (RandomInt(3) + 1) / 10.0 - 0.2;
}

// One step of 0.001 towards 0; at rest (and set to 0) inside +-0.01 after the step.
void SettleComponent(double& d) {
    if (d < 0)
        d = d + 0.001;
    if (d > 0)
        d = d - 0.001;
    if (-0.01 < d && d < 0.01) {
        d = 0;
        tileSettled = tileSettled + 1;
    }
}

void SettlePass() {
    tileSettled = 0;
    for (int k = 0; k < tileCount; ++k) {
        SettleComponent(tileOffsetX[k]);
        SettleComponent(tileOffsetY[k]);
        SettleComponent(tileOffsetZ[k]);
    }
    if (tileSettled >= offsetComponents)
        tileBurst = false;
}

// Raises the grid `slide` units above home unless it has reached `limit`.
void RaiseGrid(double slide, double limit) {
    if (slide < limit)
        for (int k = 0; k < tileCount; ++k)
            tileY[k] = slide + HomeY(k);
}

// The grid rises 0.1 units per second from `start` and stops just short of 4.3.
void SlideTiles(int32_t start) {
    RaiseGrid((demoTime - start) / 10000.0, 4.3);
    if (tileBurst)
        SettlePass();
}

// Faster rise; a burst ends at once and its offsets stay until the next reset.
void StepTiles(int32_t start) {
    RaiseGrid((demoTime - start) / 7000.0, 4.4);
    if (tileBurst)
        tileBurst = false;
}

} // namespace

void ResetTiles(TextureSlot* image, double u0, double shiftX) {
    for (int k = 0; k < tileCount; ++k) {
        tileX[k] = HomeX(k);
        tileY[k] = HomeY(k);
        tileZ[k] = 0;
    }
    tileBurst = false;
    for (int k = 0; k < tileCount; ++k) {
        tileOffsetX[k] = 0;
        tileOffsetY[k] = 0;
        tileOffsetZ[k] = 0;
    }
    tileImage = image;
    tileU0 = u0;
    tileShiftX = shiftX;
}

void InitTiles() {
    ResetTiles(&texP1, 0, -2.25);
}

void FillJitterTable() {
    for (int i = 0; i <= 10; ++i)
        jitterTable[i] = i / 20.0;
}

void DrawTiles() {
    TranslateGrid();
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(tileImage);
    gl.glColor4f(1, 1, 1, 1);
    TileBatch(false);
    gl.glDisable(GL_TEXTURE_2D);
}

// 96 draws per call even while the table is still all zero.
void DrawTilesJittered() {
    TranslateGrid();
    gl.glColor4f(1, 1, 1, 1);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(tileImage);
    TileBatch(true);
    gl.glDisable(GL_TEXTURE_2D);
}

void BurstTiles() {
    if (tileBurst)
        return;
    tileBurst = true;
    for (int k = 0; k < tileCount; ++k) {
        tileOffsetX[k] = BurstOffset();
        tileOffsetY[k] = BurstOffset();
        tileOffsetZ[k] = BurstOffset();
    }
}

void SlideTiles13() {
    SlideTiles(13000);
}
void SlideTiles58() {
    SlideTiles(58000);
}
void SlideTiles106() {
    SlideTiles(106000);
}
void SlideTiles154() {
    SlideTiles(154000);
}

void StepTiles219() {
    StepTiles(219400);
}
void StepTiles252() {
    StepTiles(252300);
}
