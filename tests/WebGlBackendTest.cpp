// What the WebGL backend sends to WebGL for the program's GL 1.1 calls, recorded natively.
#include "support/WebGlRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct WebGlBackendTest : testing::Test {
    GlTable t;
    WebGlRecording& rec = webGlRecording;
    void SetUp() override { InstallRecordedWebGl(t); }

    // Vertices numbered in x from `first`, so a shape reads back as the order it uses them in.
    void Numbered(GLenum mode, int count, int first = 0) {
        t.glBegin(mode);
        for (int i = first; i < first + count; ++i)
            t.glVertex3f(static_cast<GLfloat>(i), 0, 0);
        t.glEnd();
    }

    // What reached the screen once the backend has drawn everything it gathered.
    std::vector<WebGlShape> Shapes() {
        WebGlBackendFlush();
        return ShapesDrawn(rec.draws);
    }
};

// The numbers of the shapes' vertices in order; every shape must be of `kind`.
std::vector<int> Order(const std::vector<WebGlShape>& shapes, GLenum kind) {
    std::vector<int> order;
    for (const WebGlShape& shape : shapes) {
        EXPECT_EQ(shape.kind, kind);
        for (const WebGlVertex& v : shape.vertices)
            order.push_back(static_cast<int>(std::lround(v.x)));
    }
    return order;
}

struct SplitCase {
    GLenum mode;
    int count;
    GLenum drawn; // the kind of shape on the screen
    std::vector<int> order;
};

// The desktop's software renderer splits quads along the second-to-fourth diagonal and quad
// strips along the first-to-fourth; a split along the other diagonal moves texels. Leftover
// vertices of an unfinished shape draw nothing.
const SplitCase fillCases[] = {
    {GL_QUADS, 9, GL_TRIANGLES, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
    {GL_QUAD_STRIP, 7, GL_TRIANGLES, {2, 0, 3, 0, 1, 3, 4, 2, 5, 2, 3, 5}},
    {GL_TRIANGLE_FAN, 5, GL_TRIANGLES, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {GL_TRIANGLE_STRIP, 5, GL_TRIANGLES, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
    {GL_POLYGON, 5, GL_TRIANGLES, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {GL_TRIANGLES, 7, GL_TRIANGLES, {0, 1, 2, 3, 4, 5}},
    {GL_LINES, 5, GL_LINES, {0, 1, 2, 3}},
    {GL_LINE_STRIP, 4, GL_LINES, {0, 1, 1, 2, 2, 3}},
    {GL_LINE_LOOP, 3, GL_LINES, {0, 1, 1, 2, 2, 0}},
    {GL_POINTS, 2, GL_POINTS, {0, 1}},
};

TEST_F(WebGlBackendTest, EachPairReachesTheScreenAsTheDesktopSplitsIt) {
    for (const SplitCase& c : fillCases) {
        rec = WebGlRecording{};
        Numbered(c.mode, c.count);
        EXPECT_EQ(Order(Shapes(), c.drawn), c.order) << c.mode;
        EXPECT_EQ(rec.draws.size(), 1u) << c.mode;
    }
}

// Strips and fans joined to a batch keep their own first vertex and winding: the batched
// shapes are the pairs' own, in order, one draw per kind of shape.
TEST_F(WebGlBackendTest, ConsecutivePairsDrawTheirOwnShapesInOneDraw) {
    std::vector<WebGlShape> expected;
    int first = 0;
    for (const SplitCase& c : fillCases) {
        rec = WebGlRecording{};
        Numbered(c.mode, c.count, first);
        for (WebGlShape& shape : Shapes())
            expected.push_back(shape);
        first += 100;
    }
    rec = WebGlRecording{};
    first = 0;
    for (const SplitCase& c : fillCases) {
        Numbered(c.mode, c.count, first);
        first += 100;
    }
    const std::vector<WebGlShape> batched = Shapes();
    EXPECT_EQ(rec.draws.size(), 3u); // triangles, lines, points
    ASSERT_EQ(batched.size(), expected.size());
    for (size_t i = 0; i < batched.size(); ++i) {
        EXPECT_EQ(batched[i].kind, expected[i].kind) << i;
        EXPECT_EQ(Order({batched[i]}, batched[i].kind), Order({expected[i]}, expected[i].kind))
            << i;
    }
}

// Lines of polygon mode GL_LINE: every edge of every triangle, but a quad's diagonal is not an
// edge (a quad is four lines, not a triangle pair's outline).
TEST_F(WebGlBackendTest, PolygonModeLineDrawsThePolygonsOwnEdges) {
    const SplitCase cases[] = {
        {GL_QUADS, 4, GL_LINES, {3, 0, 0, 1, 1, 2, 2, 3}},
        {GL_QUAD_STRIP, 6, GL_LINES, {3, 2, 2, 0, 0, 1, 1, 3, 5, 4, 4, 2, 2, 3, 3, 5}},
        {GL_TRIANGLE_FAN, 4, GL_LINES, {2, 0, 0, 1, 1, 2, 3, 0, 0, 2, 2, 3}},
        {GL_TRIANGLE_STRIP, 4, GL_LINES, {2, 0, 0, 1, 1, 2, 3, 2, 2, 1, 1, 3}},
        {GL_TRIANGLES, 3, GL_LINES, {2, 0, 0, 1, 1, 2}},
        {GL_POLYGON, 4, GL_LINES, {0, 1, 1, 2, 2, 3, 3, 0}},
        {GL_LINES, 2, GL_LINES, {0, 1}},
    };
    t.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (const SplitCase& c : cases) {
        rec = WebGlRecording{};
        Numbered(c.mode, c.count);
        EXPECT_EQ(Order(Shapes(), c.drawn), c.order) << c.mode;
    }
    t.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    rec = WebGlRecording{};
    Numbered(GL_TRIANGLE_FAN, 4);
    EXPECT_EQ(Order(Shapes(), GL_TRIANGLES), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

// The current colour and texture coordinate ride on each vertex and outlast glEnd; colours are
// clamped as the fixed pipeline does before texturing.
TEST_F(WebGlBackendTest, VerticesCarryTheCurrentColourAndTextureCoordinate) {
    t.glColor4f(0.25f, 0.5f, 1.5f, -0.5f);
    t.glTexCoord2f(0.3f, 0.7f);
    t.glBegin(GL_TRIANGLES);
    t.glVertex3f(0, 0, 0);
    t.glTexCoord2f(2, 3);
    t.glVertex3f(1, 0, 0);
    t.glVertex3f(2, 0, 0);
    t.glEnd();
    t.glBegin(GL_LINES);
    t.glVertex3f(0, 0, 0);
    t.glVertex3f(1, 0, 0);
    t.glEnd();
    const std::vector<WebGlShape> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    const WebGlVertex& first = shapes[0].vertices.at(0);
    EXPECT_EQ(std::vector<float>({first.r, first.g, first.b, first.a, first.s, first.t}),
              std::vector<float>({0.25f, 0.5f, 1, 0, 0.3f, 0.7f}));
    EXPECT_EQ(shapes[0].vertices.at(1).s, 2);
    EXPECT_EQ(shapes[1].vertices.at(0).t, 3);
}

TEST_F(WebGlBackendTest, EmptyPairDrawsNothing) {
    t.glBegin(GL_QUADS);
    t.glEnd();
    t.glEnd();
    t.glBegin(GL_TRIANGLES);
    t.glVertex3f(0, 0, 0);
    t.glVertex3f(0, 0, 0);
    t.glEnd();
    WebGlBackendFlush();
    EXPECT_TRUE(rec.draws.empty());
}

// Two textures of one pixel and the state the sprites draw with: the first texture sampled,
// blending on, depth test off.
struct BatchTest : WebGlBackendTest {
    GLuint names[2] = {};
    const uint8_t pixel[4] = {1, 2, 3, 4};

    void SetUp() override {
        WebGlBackendTest::SetUp();
        t.glGenTextures(2, names);
        for (GLuint name : {names[1], names[0]}) {
            t.glBindTexture(GL_TEXTURE_2D, name);
            t.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            t.glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        t.glEnable(GL_TEXTURE_2D);
        t.glEnable(GL_BLEND);
        t.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        t.glDepthFunc(GL_LEQUAL);
        t.glDisable(GL_DEPTH_TEST);
        t.glViewport(0, 0, 8, 8);
        rec = WebGlRecording{};
    }
};

struct BatchCase {
    const char* what;
    void (*between)(GlTable&, const GLuint*, const uint8_t*);
    bool joins; // the two pairs share one draw
};

// Whatever changes what a draw does, or must see what was drawn, draws the batch before it
// reaches WebGL; what changes neither joins the pairs, and state set again sends nothing.
TEST_F(BatchTest, APairJoinsTheBatchUnlessTheStateBetweenChangesTheDraw) {
    using N = const GLuint*;
    using P = const uint8_t*;
    const BatchCase cases[] = {
        {"nothing", [](GlTable&, N, P) {}, true},
        {"matrices, colour, texture coordinate",
         [](GlTable& g, N, P) {
             g.glTranslatef(1, 2, 3);
             g.glRotatef(30, 0, 0, 1);
             g.glColor4f(1, 0, 0, 0.5f);
             g.glTexCoord2f(0.5f, 0.5f);
         },
         true},
        {"the state as it is",
         [](GlTable& g, N n, P) {
             g.glEnable(GL_TEXTURE_2D);
             g.glBindTexture(GL_TEXTURE_2D, n[0]);
             g.glEnable(GL_BLEND);
             g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             g.glDepthFunc(GL_LEQUAL);
             g.glDisable(GL_DEPTH_TEST);
             g.glViewport(0, 0, 8, 8);
             g.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
         },
         true},
        {"clear colour and depth",
         [](GlTable& g, N, P) {
             g.glClearColor(1, 0, 0, 1);
             g.glClearDepth(0.5);
         },
         true},
        {"another texture", [](GlTable& g, N n, P) { g.glBindTexture(GL_TEXTURE_2D, n[1]); },
         false},
        {"texturing off", [](GlTable& g, N, P) { g.glDisable(GL_TEXTURE_2D); }, false},
        {"blending off", [](GlTable& g, N, P) { g.glDisable(GL_BLEND); }, false},
        {"blend function", [](GlTable& g, N, P) { g.glBlendFunc(GL_SRC_ALPHA, GL_ONE); }, false},
        {"depth test", [](GlTable& g, N, P) { g.glEnable(GL_DEPTH_TEST); }, false},
        {"depth function", [](GlTable& g, N, P) { g.glDepthFunc(GL_LESS); }, false},
        {"culling", [](GlTable& g, N, P) { g.glEnable(GL_CULL_FACE); }, false},
        {"viewport", [](GlTable& g, N, P) { g.glViewport(0, 0, 4, 4); }, false},
        {"outlines", [](GlTable& g, N, P) { g.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, false},
        {"new image of the texture",
         [](GlTable& g, N, P p) {
             g.glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
         },
         false},
        {"texture filter",
         [](GlTable& g, N, P) {
             g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
         },
         false},
        {"texture deleted", [](GlTable& g, N n, P) { g.glDeleteTextures(1, n); }, false},
        {"clear", [](GlTable& g, N, P) { g.glClear(GL_COLOR_BUFFER_BIT); }, false},
        {"read back",
         [](GlTable& g, N, P) {
             uint8_t rgba[4];
             g.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
         },
         false},
        {"finish", [](GlTable& g, N, P) { g.glFinish(); }, false},
        {"presenting", [](GlTable&, N, P) { WebGlBackendFlush(); }, false},
    };
    for (const BatchCase& c : cases) {
        SetUp();
        Numbered(GL_QUADS, 4);
        c.between(t, names, pixel);
        Numbered(GL_QUADS, 4, 10);
        Shapes();
        EXPECT_EQ(rec.draws.size(), c.joins ? 1u : 2u) << c.what;
        EXPECT_EQ(rec.draws.at(0).vertices.size(), c.joins ? 12u : 6u) << c.what;
        // A split draws the first pair before anything of the change reaches WebGL.
        if (!c.joins) {
            EXPECT_EQ(rec.calls.at(0), "bufferData") << c.what;
            EXPECT_EQ(rec.calls.at(1), "drawArrays") << c.what;
        }
        if (std::string(c.what) == "the state as it is") {
            EXPECT_EQ(rec.calls.size(), 2u) << "state set again reached WebGL";
        }
    }
}

// Untextured pairs do not care which texture is bound.
TEST_F(BatchTest, UntexturedPairsJoinWhateverTextureIsBound) {
    t.glDisable(GL_TEXTURE_2D);
    Numbered(GL_QUADS, 4);
    t.glBindTexture(GL_TEXTURE_2D, names[1]);
    Numbered(GL_QUADS, 4);
    t.glBindTexture(GL_TEXTURE_2D, 0);
    Numbered(GL_QUADS, 4);
    EXPECT_EQ(Shapes().size(), 6u);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].textured, 0);
}

// A long run of alike pairs is drawn in parts as the stream grows, losing no shape.
TEST_F(BatchTest, ALongRunKeepsEveryShapeInOrder) {
    const int pairs = 40, quads = 500;
    for (int p = 0; p < pairs; ++p)
        Numbered(GL_QUADS, 4 * quads, p * 4 * quads);
    const std::vector<WebGlShape> shapes = Shapes();
    EXPECT_GT(rec.draws.size(), 1u);
    ASSERT_EQ(shapes.size(), static_cast<size_t>(pairs * quads * 2));
    for (size_t i = 0; i < shapes.size(); ++i)
        ASSERT_EQ(std::lround(shapes[i].vertices[2].x), static_cast<long>(i / 2 * 4 + 3)) << i;
}

// Column-major matrix product, in double: the reference the backend's float result is held to.
using Matrix = std::array<double, 16>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

Matrix Rotation(double degrees, double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z), a = degrees * M_PI / 180;
    x /= n, y /= n, z /= n;
    const double c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {x * x * k + c,
            y * x * k + z * s,
            x * z * k - y * s,
            0,
            x * y * k - z * s,
            y * y * k + c,
            y * z * k + x * s,
            0,
            x * z * k + y * s,
            y * z * k - x * s,
            z * z * k + c,
            0,
            0,
            0,
            0,
            1};
}

// A scene's usual set-up: perspective, then translate and two turns of the model view. The
// vertices reach WebGL in clip space.
TEST_F(WebGlBackendTest, VerticesArriveThroughProjectionTimesModelView) {
    t.glMatrixMode(GL_PROJECTION);
    t.glLoadIdentity();
    t.gluPerspective(45, 320.0 / 240.0, 0.1, 100);
    t.glMatrixMode(GL_MODELVIEW);
    t.glLoadIdentity();
    t.glTranslatef(-0.5f, -0.3f, -3);
    t.glRotatef(30, 1, 0, 0);
    t.glRotatef(50, 0, 2, 0);
    const std::array<double, 3> points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, -0.7, 1.9}};
    t.glBegin(GL_LINES);
    for (const auto& p : points)
        t.glVertex3f(static_cast<GLfloat>(p[0]), static_cast<GLfloat>(p[1]),
                     static_cast<GLfloat>(p[2]));
    t.glEnd();

    const double f = 1 / std::tan(22.5 * M_PI / 180);
    const Matrix perspective = {f * 0.75,      0,  0, 0, 0,          f, 0, 0, 0, 0,
                                -100.1 / 99.9, -1, 0, 0, -20 / 99.9, 0};
    const Matrix translation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5, -0.3, -3, 1};
    const Matrix expected = Multiply(
        perspective, Multiply(Multiply(translation, Rotation(30, 1, 0, 0)), Rotation(50, 0, 1, 0)));
    const std::vector<WebGlShape> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    for (size_t i = 0; i < 4; ++i) {
        const WebGlVertex& v = shapes[i / 2].vertices[i % 2];
        const float clip[4] = {v.x, v.y, v.z, v.w};
        for (int row = 0; row < 4; ++row) {
            const double wanted = expected[row] * static_cast<float>(points[i][0]) +
                                  expected[4 + row] * static_cast<float>(points[i][1]) +
                                  expected[8 + row] * static_cast<float>(points[i][2]) +
                                  expected[12 + row];
            EXPECT_NEAR(clip[row], wanted, 1e-5) << "point " << i << " row " << row;
        }
    }
}

struct UploadCase {
    GLint internalFormat;
    GLenum format;
    GLenum stored;
    std::vector<uint8_t> pixels;
};

// WebGL stores what it is given: BGRA is swizzled, and a 3-component texture drops alpha so
// it samples as opaque, as the desktop's does.
TEST_F(WebGlBackendTest, UploadsAreRgbOrRgbaAsTheInternalFormatSays) {
    const uint8_t bgra[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    const UploadCase cases[] = {
        {3, GL_BGRA_EXT, GL_RGB, {30, 20, 10, 70, 60, 50}},
        {4, GL_BGRA_EXT, GL_RGBA, {30, 20, 10, 40, 70, 60, 50, 80}},
        {4, GL_RGBA, GL_RGBA, {10, 20, 30, 40, 50, 60, 70, 80}},
        {GL_RGB, GL_RGBA, GL_RGB, {10, 20, 30, 50, 60, 70}},
    };
    for (const UploadCase& c : cases) {
        rec = WebGlRecording{};
        t.glTexImage2D(GL_TEXTURE_2D, 0, c.internalFormat, 2, 1, 0, c.format, GL_UNSIGNED_BYTE,
                       bgra);
        ASSERT_EQ(rec.uploads.size(), 1u);
        const WebGlUpload& u = rec.uploads[0];
        EXPECT_EQ(static_cast<GLenum>(u.internalFormat), c.stored);
        EXPECT_EQ(u.format, c.stored);
        EXPECT_EQ(u.pixels, c.pixels);
    }
}

// Rows of the caller's data follow its unpack alignment; WebGL gets tight rows.
TEST_F(WebGlBackendTest, UploadReadsRowsAtTheUnpackAlignment) {
    const uint8_t rgb[] = {1, 2, 3, 0, 4, 5, 6, 0};
    t.glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    ASSERT_EQ(rec.uploads.size(), 1u);
    EXPECT_EQ(rec.uploads[0].pixels, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

// Every level down to 1x1: a 2x2 block's mean is rounded to the nearest, a pair's rounded down
// (as the desktop GLU does; the reference test holds all levels to it).
TEST_F(WebGlBackendTest, MipmapsHalveWithABoxFilterDownToOnePixel) {
    // 4x2 RGBA, one channel varying: rows {0, 1, 2, 255} and {1, 1, 4, 0}.
    const uint8_t values[8] = {0, 1, 2, 255, 1, 1, 4, 0};
    uint8_t rgba[32] = {};
    for (int i = 0; i < 8; ++i)
        rgba[i * 4] = values[i];
    EXPECT_EQ(t.gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba), 0);
    ASSERT_EQ(rec.uploads.size(), 3u);
    const int sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(rec.uploads[level].level, level);
        EXPECT_EQ(rec.uploads[level].width, sizes[level][0]);
        EXPECT_EQ(rec.uploads[level].height, sizes[level][1]);
    }
    // (0+1+1+1)/4 = 0.75 -> 1, (2+255+4+0)/4 = 65.25 -> 65; then (1+65)/2 = 33.
    EXPECT_EQ(rec.uploads[1].pixels[0], 1);
    EXPECT_EQ(rec.uploads[1].pixels[4], 65);
    EXPECT_EQ(rec.uploads[2].pixels[0], 33);
    EXPECT_EQ(rec.uploads[2].pixels[3], 0);
    // A 2x1 level of 2 and 5 halves to 3 (3.5 rounded down).
    const uint8_t pair[8] = {2, 0, 0, 0, 5, 0, 0, 0};
    rec = WebGlRecording{};
    t.gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, pair);
    ASSERT_EQ(rec.uploads.size(), 2u);
    EXPECT_EQ(rec.uploads[1].pixels[0], 3);
}

// OpenGL draws untextured when the bound texture cannot be sampled (none bound, or mipmapped
// filtering without the levels); WebGL would sample black.
TEST_F(WebGlBackendTest, TexturingNeedsACompleteBoundTexture) {
    const uint8_t pixels[16] = {};
    GLuint name = 0;
    t.glGenTextures(1, &name);
    t.glEnable(GL_TEXTURE_2D);
    struct Step {
        const char* what;
        void (*run)(GlTable&, GLuint, const uint8_t*);
        float textured;
    } steps[] = {
        {"bound, no image",
         [](GlTable& g, GLuint n, const uint8_t*) { g.glBindTexture(GL_TEXTURE_2D, n); }, 0},
        {"level 0, default mipmap filter",
         [](GlTable& g, GLuint, const uint8_t* p) {
             g.glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, p);
         },
         0},
        {"all levels",
         [](GlTable& g, GLuint, const uint8_t* p) {
             g.gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 2, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, p);
         },
         1},
        {"texture 0", [](GlTable& g, GLuint, const uint8_t*) { g.glBindTexture(GL_TEXTURE_2D, 0); },
         0},
        {"linear filter, level 0 only",
         [](GlTable& g, GLuint n, const uint8_t* p) {
             g.glBindTexture(GL_TEXTURE_2D, n);
             g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
             g.glTexImage2D(GL_TEXTURE_2D, 0, 4, 4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
         },
         1},
        {"deleted", [](GlTable& g, GLuint n, const uint8_t*) { g.glDeleteTextures(1, &n); }, 0},
    };
    for (const Step& step : steps) {
        step.run(t, name, pixels);
        Numbered(GL_LINES, 2);
        WebGlBackendFlush();
        EXPECT_EQ(rec.draws.back().textured, step.textured) << step.what;
    }
    t.glDisable(GL_TEXTURE_2D);
    t.glBindTexture(GL_TEXTURE_2D, name);
    Numbered(GL_LINES, 2);
    WebGlBackendFlush();
    EXPECT_EQ(rec.draws.back().textured, 0);
}

// WebGL reads RGBA only; the caller's RGB rows are padded to its pack alignment.
TEST_F(WebGlBackendTest, ReadPixelsGivesRgbRowsAtThePackAlignment) {
    rec.framebuffer = {1,  2,  3,  9, 4,  5,  6,  9, 7,  8,  9,  9,
                       11, 12, 13, 9, 14, 15, 16, 9, 17, 18, 19, 9};
    for (GLint alignment : {1, 4}) {
        std::vector<uint8_t> rgb(24, 0xEE);
        t.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        t.glReadPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const size_t row = alignment == 1 ? 9 : 12;
        EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 9),
                  (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + row, rgb.begin() + row + 9),
                  (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    }
    EXPECT_EQ(rec.calls.front(), "readPixels RGBA");
}

// Texturing, blending and the rest of OpenGL's state start over in a new context; what the
// old one had gathered is not drawn into the new one.
TEST_F(WebGlBackendTest, NewContextMakesItsProgramAgainAndStartsFromTheInitialState) {
    t.glEnable(GL_BLEND);
    t.glColor4f(0, 0, 0, 0);
    t.glTranslatef(1, 2, 3);
    t.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    Numbered(GL_TRIANGLES, 3, 5);
    WebGlBackendContextCreated();
    EXPECT_EQ(rec.programsMade, 1);
    Numbered(GL_TRIANGLES, 3);
    const std::vector<WebGlShape> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, GL_TRIANGLES);
    const WebGlVertex& first = shapes[0].vertices[0];
    EXPECT_EQ(std::vector<float>({first.x, first.w, first.a}), std::vector<float>({0, 1, 1}));
    // WebGL's state is not known to be OpenGL's: it is sent again.
    const size_t before = rec.calls.size();
    t.glEnable(GL_BLEND);
    EXPECT_EQ(rec.calls.size(), before + 1);
}

// State WebGL lacks is kept by the backend and never reaches WebGL as an invalid enum.
TEST_F(WebGlBackendTest, DesktopOnlyStateStaysOutOfWebGl) {
    t.glEnable(GL_TEXTURE_2D);
    t.glDisable(GL_LIGHTING);
    t.glShadeModel(GL_SMOOTH);
    t.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    t.glReadBuffer(GL_BACK);
    EXPECT_TRUE(rec.calls.empty());
    t.glEnable(GL_BLEND);
    t.glDisable(GL_DEPTH_TEST);
    t.glDisable(GL_LIGHTING);
    t.glEnable(GL_BLEND);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"enable", "disable"}));
}

} // namespace
