// The upload every texture of the program makes once it is bound: pixels, then mipmaps and the
// filter and wrap parameters.
#pragma once

#include <GL/gl.h>
#include <cstdint>

void UploadBoundTexture(int32_t components, int32_t width, int32_t height, GLenum format,
                        const void* pixels, bool mipmapped);
