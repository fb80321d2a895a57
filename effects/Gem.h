// The tumbling gem with its particle cloud.
#pragma once

void GemSceneStart();
void DrawGem();
void DrawGemScene();
void GemSceneUpdate();
