/*
 * Runs the whole loading sequence on small generated pictures and checks how its frames, textures
 * and releases interleave. LoadResources alternates between drawing a frame and loading the next
 * file, so the order of the recorded GL calls shows which frame came before which texture. The
 * loaded objects end up in global slots, and tests that load everything release them again.
 * Texture names count up from 1 in a new recorder, which ties a name to its place in the loading
 * order.
 */
#include "effects/Pictures.h"
#include "effects/RenderState.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "engine/SpeckField.h"
#include "engine/mvx_WinAPI.h"
#include "shell/Resources.h"
#include "support/ExitReport.h"
#include "support/GlRecorder.h"
#include "support/TextureAccounting.h"
#include "support/ZrkFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// The loading frames drawn so far: the grey of each, from its clear colour.
std::vector<double> FrameGreys(const GlRecorder& rec) {
    std::vector<double> greys;
    // No real grey is negative, so a frame cleared before any clear colour was set shows up as -1.
    // A colour stays in force for later clears until it is changed, as in GL.
    double clearGrey = -1;
    for (const GlCall& call : rec.calls) {
        if (call.name == "glClearColor")
            clearGrey = call.args[0];
        if (call.name == "glClear")
            greys.push_back(clearGrey);
    }
    return greys;
}

// A folder holding data/ with a small picture for every file name but the ones left out; the
// test works inside it.
class Loading : public testing::Test {
  protected:
    ScratchDir dir{true};
    // Member initialisers run before SetUp, so these hold the values from before the test changed
    // them.
    int32_t savedWidth = displayWidth, savedHeight = displayHeight;

    void SetUp() override {
        displayWidth = 800;
        displayHeight = 600;
        // A relative path: it depends on the scratch folder already being the working directory.
        std::filesystem::create_directory("data");
    }
    void TearDown() override {
        displayWidth = savedWidth;
        displayHeight = savedHeight;
    }
    void WriteData(const std::string& leftOut = "") {
        for (const PictureFile& picture : pictureFiles) {
            if (picture.name == leftOut)
                continue;
            const std::string path = PicturePath(picture);
            // A fatal failure leaves only this helper; the calling test carries on to its own
            // checks.
            ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 4, 3), 8, 4, 3).Ok()) << path;
        }
    }
};

} // namespace

TEST_F(Loading, TwentyFiveFramesFadeFromWhiteToBlack) {
    WriteData();
    GlRecorder rec;
    LoadResources();
    const std::vector<double> greys = FrameGreys(rec);
    ASSERT_EQ(greys.size(), 25u);
    for (int k = 0; k < 25; ++k) {
        // 25 frames make 24 equal steps: frame 0 is 1, frame 12 is 0.5 and frame 24 is 0. The cast
        // matches the float that glClearColor receives.
        EXPECT_EQ(greys[k], static_cast<float>(1.0 - k * (1.0 / 24))) << "frame " << k;
    }
    EXPECT_EQ(greys.front(), 1.0);
    EXPECT_EQ(greys.back(), 0.0);
    EXPECT_EQ(loadProgress, 24);
    // Every frame shows the loading picture, the first texture made (also bound by its load).
    int loadingBinds = 0;
    for (const GlCall& call : rec.Named("glBindTexture"))
        loadingBinds += call.args == std::vector<double>{GL_TEXTURE_2D, 1};
    // One bind comes from loading the picture itself and one from each of the 25 frames.
    EXPECT_EQ(loadingBinds, 1 + 25);
    EXPECT_EQ(texLoading->glName, 1u);
    ReleaseEverything();
}

// A frame comes before each file is decoded: texture i + 1 (counted from 0) is made after
// frame i. The speck field follows frame 22, the particle arrays frame 23, and frame 24 ends.
TEST_F(Loading, EachFrameComesBeforeItsFile) {
    WriteData();
    GlRecorder rec;
    LoadResources();
    std::vector<int> framesBeforeTexture;
    int frames = 0;
    for (const GlCall& call : rec.calls) {
        if (call.name == "glClear")
            ++frames;
        if (call.name == "glGenTextures")
            framesBeforeTexture.push_back(frames);
    }
    // 22 pictures, plus four textures generated while the speck field is built.
    ASSERT_EQ(framesBeforeTexture.size(), 22u + 4);
    EXPECT_EQ(framesBeforeTexture[0], 0);
    // The loading picture is made before any frame, since the frames show it. Texture 1 then has
    // two frames ahead of it, 0 and 1, and texture 21 has 22.
    for (int i = 1; i < 22; ++i)
        EXPECT_EQ(framesBeforeTexture[i], i + 1) << pictureFiles[i].name;
    for (int i = 22; i < 26; ++i)
        EXPECT_EQ(framesBeforeTexture[i], 23) << "speck field";
    EXPECT_EQ(rec.calls.back().name, "glDisable");

    // Slots must be filled in the order of loading, so slot i holds name i + 1.
    std::array<uint32_t, 22> expected{};
    for (uint32_t i = 0; i < 22; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(SlotTextureNames(), expected);
    EXPECT_NE(speckField, nullptr);
    EXPECT_NE(tunnelParticles, nullptr);
    EXPECT_NE(cloudParticles, nullptr);
    ReleaseEverything();
}

TEST_F(Loading, ReleasingEverythingDeletesEachTextureOnce) {
    WriteData();
    GlRecorder rec;
    LoadResources();
    // All names are read before the release, which empties the globals they are read from.
    const std::array<uint32_t, 22> names = SlotTextureNames();
    const uint32_t speck = speckField->speckTexture->glName;
    const uint32_t streak = speckField->streakTexture->glName;
    rec.Clear();
    ReleaseEverything();
    // Comparing whole maps catches a texture deleted twice, one left out and one that should not
    // be there. Only deletes after the Clear count, and of the speck field's textures only the two
    // it still holds are expected.
    std::map<uint32_t, int> expected;
    for (uint32_t name : names)
        expected[name] = 1;
    expected[speck] = 1;
    expected[streak] = 1;
    EXPECT_EQ(DeletedTextureCounts(rec), expected);
    EXPECT_EQ(speckField, nullptr);
    EXPECT_EQ(tunnelParticles, nullptr);
}

TEST_F(Loading, ShutdownReleasesInItsOrder) {
    WriteData();
    GlRecorder rec;
    LoadResources();
    const std::array<uint32_t, 22> names = SlotTextureNames();
    const uint32_t streak = speckField->streakTexture->glName;
    const uint32_t speck = speckField->speckTexture->glName;
    // These twelve slots are emptied first, so ReleaseResources is left with ten pictures and the
    // two speck field textures, twelve deletes in all. The order is fixed and is not slot order:
    // pictures 10 to 12 go upwards, then 6 down to 1.
    for (TextureSlot* slot :
         {&texLoading, &texP1, &texP2, &texBneedles1, &texBneedles4, &texBhand1, &texBhand4,
          &texBCry1, &texBCry4, &texBScream1, &texBScream4, &texBScream5})
        ReleaseSlot(*slot);
    rec.Clear();
    ReleaseResources();
    // texP3, the speck field (streaks first), then the logo, flare and dirt pictures.
    const std::vector<uint32_t> order = {names[9],  streak,    speck,    names[10],
                                         names[11], names[12], names[6], names[5],
                                         names[4],  names[3],  names[2], names[1]};
    std::vector<uint32_t> deleted;
    for (const GlCall& call : rec.Named("glDeleteTextures"))
        deleted.push_back(static_cast<uint32_t>(call.args[1]));
    EXPECT_EQ(deleted, order);
}

TEST_F(Loading, MissingFileStopsAfterItsFrameWithRunTimeError2) {
    // p2 is the ninth file, so eight textures exist when loading stops. Its frame has already been
    // drawn, which makes nine, and the last grey is 1 - 8 / 24.
    WriteData("p2");
    EXPECT_EXIT(
        {
            static GlRecorder* rec = new GlRecorder;
            ReportAtExit([] {
                const std::vector<double> greys = FrameGreys(*rec);
                // A stream prints six significant digits by default, which is why the pattern
                // expects 0.666667.
                std::ostringstream report;
                report << "frames " << greys.size() << ", last grey " << greys.back()
                       << ", textures " << rec->Count("glGenTextures");
                return report.str();
            });
            LoadResources();
        },
        testing::ExitedWithCode(2),
        "Error: Runtime error 2 at 0x[0-9A-F]+\ndata/p2.zrk: no such file\n.*frames 9, last grey "
        "0.666667, textures 8");
}
