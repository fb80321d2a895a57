// The captured frame is the right way up: a marker drawn at the top of the window with real
// OpenGL is at the top of the PNG. OpenGL counts rows from the bottom, so a missing or a
// doubled flip puts it at the bottom.
#include "engine/mvx_WinAPI.h"
#include "capture/FramePng.h"
#include "platform/FrameCapture.h"
#include "platform/GlApi.h"
#include "shell/Program.h"
#include "support/MarkedFrame.h"
#include "support/ZrkFixtures.h"
#include "zrk/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t width = 64, height = 48, marker = 6;

// The red of the row's middle pixel.
int RedAt(const Picture& picture, int row) {
    return picture.pixels[(static_cast<size_t>(row) * picture.width + picture.width / 2) * 3];
}

TEST(CaptureRowOrder, MarkerDrawnAtTheTopIsAtTheTopOfThePng) {
    ScratchDir dir;
    const std::string path = (dir.path / "frame.png").string();
    // A display of its own in a child process: nothing of it outlives the check.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            BindPlatform();
            OpenDisplay("row order", width, height, 32, false);
            DrawMarkedFrame(width, height, marker, 0);
            const std::vector<uint8_t> rgb = ReadFrameRgb(width, height);
            std::string error;
            Picture picture;
            if (!WritePngRgb(path, rgb.data(), width, height, error) ||
                !ReadPicture(path, picture, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
            std::fprintf(stderr, "rows: top %d, under the marker %d, bottom %d\n",
                         RedAt(picture, 0), RedAt(picture, marker), RedAt(picture, height - 1));
            const bool upright = picture.width == width && picture.height == height &&
                                 RedAt(picture, 0) == 255 && RedAt(picture, marker - 1) == 255 &&
                                 RedAt(picture, marker) == 0 && RedAt(picture, height - 1) == 0;
            std::exit(upright ? 0 : 1);
        },
        testing::ExitedWithCode(0), "rows: top 255, under the marker 0, bottom 0");
}

} // namespace
