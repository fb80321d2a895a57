// The loading sequence that fills the texture slots, the speck field and the particle arrays,
// and their release at the end.
#pragma once

#include "effects/SceneState.h"

void LoadResources();
void ReleaseResources();
