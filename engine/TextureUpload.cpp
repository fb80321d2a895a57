/*
 * Sends one image to the 2D texture that is currently bound and sets how it is sampled. It binds
 * nothing itself, so the caller must bind the texture first.
 */
#include "engine/TextureUpload.h"

#include "platform/GlApi.h"

void UploadBoundTexture(int32_t components, int32_t width, int32_t height, GLenum format,
                        const void* pixels, bool mipmapped) {
    gl.glTexImage2D(GL_TEXTURE_2D, 0, components, width, height, 0, format, GL_UNSIGNED_BYTE,
                    pixels);
    if (mipmapped) {
        // Defines level 0 again plus the smaller levels; without those the mipmap filter below
        // would leave the texture incomplete.
        gl.gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, format, GL_UNSIGNED_BYTE,
                             pixels);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}
