// Recorded calls as text lines ("glTranslatef(0, 0, -4)"), for comparing whole call sequences.
#pragma once

#include "support/GlRecorder.h"

#include <string>
#include <vector>

std::vector<std::string> CallLines(const GlRecorder& rec);
// The lines of TexQuad with half-size s, written as the recorder prints it ("3.4").
std::vector<std::string> TexQuadLines(const std::string& s);
void AppendLines(std::vector<std::string>& to, const std::vector<std::string>& more);
