// The ribbon, the swirl and the scream interludes.
#pragma once

void RibbonSceneStart();
void SwirlStart();
void ScreamInvertOn();
void ScreamInvertOff();
void ScreamFlicker();
void DrawRibbon();
void DrawSwirl();
void RibbonUpdate();
void SwirlUpdate();
