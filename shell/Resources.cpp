#include "shell/Resources.h"

#include "effects/Pictures.h"
#include "effects/LoadingFrame.h"
#include "effects/RenderState.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "engine/SpeckField.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"

namespace {

void LoadPicture(const PictureFile& picture) {
    *picture.slot = ImageTexture::Load(PicturePath(picture).c_str(), 3, picture.mipmapped);
}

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
    LoadPicture(pictureFiles[0]);
    loadProgress = 0;
    loadStep = 1.0 / 24;
    ShowLoadingFrame();
    BuildCircleTables();
    BuildRingTables();
    // One step before each of the other pictures; the loading picture shows meanwhile.
    for (std::size_t i = 1; i < pictureCount; ++i) {
        NextLoadingFrame();
        LoadPicture(pictureFiles[i]);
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
    ReleaseSceneObjects();
    for (TextureSlot* slot : {&texAlogo, &texAleft, &texAright, &texFlare, &texDirt5, &texDirt4,
                              &texDirt3, &texDirt2, &texDirt})
        ReleaseSlot(*slot);
}

void CreateSceneObjects() {
    speckField = SpeckField::Create(600, 128, 3, 60);
    tunnelParticles = ParticleArray::Create(160);
    cloudParticles = ParticleArray::Create(100);
}

void ReleaseSceneObjects() {
    tunnelParticles->Release();
    tunnelParticles = nullptr;
    // The cloud's array is released here too, so that nothing outlives the run.
    cloudParticles->Release();
    cloudParticles = nullptr;
    speckField->Release();
    speckField = nullptr;
}
