#include "shell/Resources.h"

#include "effects/RenderState.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "engine/SpeckField.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"

namespace {

struct ImageFile {
    const char* name;
    TextureSlot* slot;
};

// Load order after the loading picture itself; also the order of the loading-screen steps.
const ImageFile imageFiles[] = {
    {"dirt.zrk", &texDirt},
    {"dirt2.zrk", &texDirt2},
    {"dirt3.zrk", &texDirt3},
    {"dirt4.zrk", &texDirt4},
    {"dirt5.zrk", &texDirt5},
    {"flare.zrk", &texFlare},
    {"p1.zrk", &texP1},
    {"p2.zrk", &texP2},
    {"p3.zrk", &texP3},
    {"alogo.zrk", &texAlogo},
    {"aleft.zrk", &texAleft},
    {"aright.zrk", &texAright},
    {"bneedles1.zrk", &texBneedles1},
    {"bneedles4.zrk", &texBneedles4},
    {"bhand1.zrk", &texBhand1},
    {"bhand4.zrk", &texBhand4},
    {"bCry1.zrk", &texBCry1},
    {"bCry4.zrk", &texBCry4},
    {"bScream1.zrk", &texBScream1},
    {"bScream4.zrk", &texBScream4},
    {"bScream5.zrk", &texBScream5},
};

void ShowLoadingFrame() {
    DrawLoadingFrame();
    SwapDisplayBuffers();
}

void NextLoadingFrame() {
    loadProgress = loadProgress + 1;
    ShowLoadingFrame();
}

} // namespace

void LoadResources() {
    SetupRenderState(displayWidth, displayHeight);
    texLoading = ImageTexture::Load(DataPath("loading.zrk").c_str(), 3, false);
    loadProgress = 0;
    loadStep = 1.0 / 24;
    ShowLoadingFrame();
    BuildCircleTables();
    BuildRingTables();
    for (const ImageFile& file : imageFiles) {
        NextLoadingFrame();
        *file.slot = ImageTexture::Load(DataPath(file.name).c_str(), 3, false);
    }
    NextLoadingFrame();
    speckField = SpeckField::Create(600, 128, 3, 60);
    NextLoadingFrame();
    tunnelParticles = ParticleArray::Create(160);
    cloudParticles = ParticleArray::Create(100);
    NextLoadingFrame();
}

void ReleaseResources() {
    // Normally released by the opening's set-up already (then this does nothing); a stall
    // that skipped that set-up must not leave the loading picture behind.
    ReleaseSlot(texLoading);
    ReleaseSlot(texP3);
    tunnelParticles->Release();
    tunnelParticles = nullptr;
    // Not in the original release list; released here so that nothing outlives the run.
    cloudParticles->Release();
    cloudParticles = nullptr;
    speckField->Release();
    speckField = nullptr;
    for (TextureSlot* slot : {&texAlogo, &texAleft, &texAright, &texFlare, &texDirt5, &texDirt4,
                              &texDirt3, &texDirt2, &texDirt})
        ReleaseSlot(*slot);
}
