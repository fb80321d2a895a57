// A WebGL whose calls do nothing: names count up and the shader program links, so the WebGL
// backend runs its whole path. Benchmarks time the backend over it; the tests' recorder starts
// from it and records what it looks at.
#pragma once

#include "platform/WebGlBackend.h"

WebGlSink IdleWebGlSink();
