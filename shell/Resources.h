// The loading sequence that fills the texture slots, the speck field and the particle arrays,
// and their release at the end.
#pragma once

#include "effects/SceneState.h"

void LoadResources();
void ReleaseResources();

// What the loading makes besides the pictures: the speck field and the particle arrays; for runs
// that play the timeline without loading.
void CreateSceneObjects();
// Releases them; ReleaseResources does it too.
void ReleaseSceneObjects();
