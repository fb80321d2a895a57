// Frames played for their state only: every GL call that sets state still reaches OpenGL, the
// calls that would draw go nowhere. Playing up to a time this way leaves the program and the GL
// state (colour, texture coordinate, blending, bound textures, released texture slots) as
// drawing every frame would, in a fraction of the time.
#pragma once

// Installs the table that drops drawing; the real one stays kept for EndNullDrawing.
void BeginNullDrawing();
// Puts the real table back. Does nothing when drawing was not dropped.
void EndNullDrawing();
bool NullDrawingActive();
