#include "platform/WebGlBackend.h"

#include "platform/WebGlImmediate.h"
#include "platform/WebGlMatrix.h"
#include "platform/WebGlPixels.h"
#include "platform/WebGlPrimitives.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace {

// Positions arrive in clip space: the backend transforms them, so one draw can hold vertices
// drawn under many matrices.
const char* const vertexShader = R"(
attribute vec4 position;
attribute vec4 colour;
attribute vec2 texCoord;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    vColour = colour;
    vTexCoord = texCoord;
    gl_Position = position;
    gl_PointSize = 1.0;
}
)";

// Texture coordinates run well past 1 (repeated textures): medium precision would lose texels.
const char* const fragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
uniform float textured;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    vec4 colour = vColour;
    if (textured > 0.5)
        colour *= texture2D(picture, vTexCoord);
    gl_FragColor = colour;
}
)";

// What OpenGL keeps about a texture that decides whether it can be sampled.
struct TextureState {
    uint32_t levels = 0; // bit i: level i holds an image
    int width = 0, height = 0;
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR;
};

// What one draw of the batch shares: its list mode and the texture it samples (0: none).
struct BatchKey {
    GLenum mode = webGlNoList;
    GLuint texture = 0;
    bool operator==(const BatchKey&) const = default;
};

// The capabilities WebGL has; texturing is the shader's and the rest is never used.
constexpr GLenum webGlCapabilities[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                                        GL_DITHER};
constexpr size_t capabilityCount = std::size(webGlCapabilities);
// WebGL state last sent; `unknown` until the first call sends it.
constexpr GLenum unknown = 0xFFFFFFFF;

// A batch that grows past this many vertices is drawn at once, so memory stays bounded.
constexpr size_t batchLimit = 1 << 16;

WebGlSink sink;

// GL state kept on the CPU.
Matrix4 modelView, projection, textureMatrix;
Matrix4* currentMatrix = &modelView;
Matrix4 combined; // projection * model view
bool combinedValid = false;
WebGlVertex current;
bool texturing = false;
bool edgesOnly = false;
GLint packAlignment = 4, unpackAlignment = 4;
std::unordered_map<GLuint, TextureState> textures;
GLuint boundTexture = 0;

// WebGL's state as sent; a call that would not change it is not sent and draws nothing early.
GLenum capabilitySent[capabilityCount];
GLenum blendSent[2], depthFuncSent;
GLint viewportSent[4];
float texturedSent = -1;

// Resources in the current WebGL context.
GLuint program = 0;
GLint texturedLocation = -1;

// The glBegin/glEnd pair being collected (in clip space), and the batch of pairs not yet drawn;
// the vectors keep their capacity between frames.
GLenum primitiveMode = 0;
bool collecting = false;
std::vector<WebGlVertex> vertices, batch;
BatchKey batchKey;
std::vector<uint8_t> pixelScratch;

bool IsMipmapFilter(GLint filter) {
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

// OpenGL samples an incomplete texture as if texturing were off; WebGL would give black.
bool Complete(const TextureState& texture) {
    if (!(texture.levels & 1))
        return false;
    if (!IsMipmapFilter(texture.minFilter))
        return true;
    int top = 0;
    for (int size = std::max(texture.width, texture.height); size > 1; size /= 2)
        ++top;
    const uint32_t needed = (2u << top) - 1;
    return (texture.levels & needed) == needed;
}

bool SamplesTexture() {
    if (!texturing || boundTexture == 0)
        return false;
    const auto found = textures.find(boundTexture);
    return found != textures.end() && Complete(found->second);
}

// Draws the batch; everything that changes what the batch draws, or must see it, calls this
// first.
void Flush() {
    if (batch.empty())
        return;
    const float textured = batchKey.texture != 0 ? 1.0f : 0.0f;
    if (textured != texturedSent) {
        sink.uniform1f(texturedLocation, textured);
        texturedSent = textured;
    }
    sink.bufferData(GL_ARRAY_BUFFER, static_cast<ptrdiff_t>(batch.size() * sizeof(WebGlVertex)),
                    batch.data(), GL_STREAM_DRAW);
    sink.drawArrays(batchKey.mode, 0, static_cast<GLsizei>(batch.size()));
    batch.clear();
}

// The batch's texture is the bound one: binding another, or changing this one, draws it first.
void FlushIfSampling() {
    if (batchKey.texture != 0)
        Flush();
}

GLuint CompileShader(GLenum type, const char* text) {
    const GLuint shader = sink.createShader(type);
    sink.shaderSource(shader, 1, &text, nullptr);
    sink.compileShader(shader);
    return shader;
}

void MakeProgram() {
    program = sink.createProgram();
    sink.attachShader(program, CompileShader(GL_VERTEX_SHADER, vertexShader));
    sink.attachShader(program, CompileShader(GL_FRAGMENT_SHADER, fragmentShader));
    sink.bindAttribLocation(program, webGlPosition, "position");
    sink.bindAttribLocation(program, webGlColour, "colour");
    sink.bindAttribLocation(program, webGlTexCoord, "texCoord");
    sink.linkProgram(program);
    GLint linked = GL_FALSE;
    sink.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = "";
        sink.getProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL shader program: %s\n", log);
    }
    sink.useProgram(program);
    texturedLocation = sink.getUniformLocation(program, "textured");
}

void MakeVertexBuffer() {
    GLuint buffer = 0;
    sink.genBuffers(1, &buffer);
    sink.bindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(WebGlVertex));
    const struct {
        GLuint index;
        GLint size;
        size_t offset;
    } attributes[] = {{webGlPosition, 4, offsetof(WebGlVertex, x)},
                      {webGlColour, 4, offsetof(WebGlVertex, r)},
                      {webGlTexCoord, 2, offsetof(WebGlVertex, s)}};
    for (const auto& a : attributes) {
        sink.enableVertexAttribArray(a.index);
        sink.vertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(a.offset));
    }
}

void ResetState() {
    modelView = projection = textureMatrix = IdentityMatrix();
    currentMatrix = &modelView;
    combinedValid = false;
    current = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
    texturing = false;
    edgesOnly = false;
    packAlignment = unpackAlignment = 4;
    textures.clear();
    boundTexture = 0;
    std::fill(std::begin(capabilitySent), std::end(capabilitySent), unknown);
    blendSent[0] = blendSent[1] = depthFuncSent = unknown;
    std::fill(std::begin(viewportSent), std::end(viewportSent), -1);
    texturedSent = -1;
    collecting = false;
    vertices.clear();
    batch.clear();
    batchKey = BatchKey{};
}

void MatrixChanged() {
    combinedValid = false;
}

const Matrix4& CombinedMatrix() {
    if (!combinedValid) {
        combined = MultiplyMatrices(projection, modelView);
        combinedValid = true;
    }
    return combined;
}

float Clamped(GLfloat value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// GL 1.1 entry points.

void APIENTRY Begin(GLenum mode) {
    primitiveMode = mode;
    collecting = true;
    vertices.clear();
}

// The pair joins the batch when it draws the same kind of list with the same texture.
void APIENTRY End() {
    if (!collecting)
        return;
    collecting = false;
    const BatchKey key{WebGlListMode(primitiveMode, edgesOnly),
                       SamplesTexture() ? boundTexture : 0};
    if (key.mode == webGlNoList)
        return;
    if (key != batchKey)
        Flush();
    batchKey = key;
    AppendPrimitives(primitiveMode, edgesOnly, vertices, batch);
    if (batch.size() >= batchLimit)
        Flush();
}

// No matrix may change inside a pair, so each vertex is transformed as it comes.
void APIENTRY Vertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!collecting)
        return;
    const ClipPoint p = TransformPoint(CombinedMatrix(), x, y, z);
    vertices.push_back(
        {p.x, p.y, p.z, p.w, current.r, current.g, current.b, current.a, current.s, current.t});
}

// No lighting is ever on, so normals change nothing drawn.
void APIENTRY Normal3f(GLfloat, GLfloat, GLfloat) {}

void APIENTRY TexCoord2f(GLfloat s, GLfloat t) {
    current.s = s;
    current.t = t;
}

// The fixed pipeline clamps vertex colours to 0..1 before texturing.
void APIENTRY Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    current.r = Clamped(r);
    current.g = Clamped(g);
    current.b = Clamped(b);
    current.a = Clamped(a);
}

void APIENTRY LoadIdentity() {
    *currentMatrix = IdentityMatrix();
    MatrixChanged();
}

void APIENTRY MatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW)
        currentMatrix = &modelView;
    else if (mode == GL_PROJECTION)
        currentMatrix = &projection;
    else if (mode == GL_TEXTURE)
        currentMatrix = &textureMatrix;
}

void APIENTRY Translatef(GLfloat x, GLfloat y, GLfloat z) {
    TranslateMatrix(*currentMatrix, x, y, z);
    MatrixChanged();
}

void APIENTRY Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    RotateMatrix(*currentMatrix, angle, x, y, z);
    MatrixChanged();
}

void APIENTRY Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    const GLint wanted[4] = {x, y, w, h};
    if (std::equal(wanted, wanted + 4, viewportSent))
        return;
    Flush();
    sink.viewport(x, y, w, h);
    std::copy(wanted, wanted + 4, viewportSent);
}

// WebGL shades smoothly and has no hints for perspective.
void APIENTRY ShadeModel(GLenum) {}
void APIENTRY Hint(GLenum, GLenum) {}

void APIENTRY ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    sink.clearColor(r, g, b, a);
}

void APIENTRY ClearDepth(GLclampd depth) {
    sink.clearDepthf(static_cast<GLfloat>(depth));
}

void APIENTRY Clear(GLbitfield mask) {
    Flush();
    sink.clear(mask);
}

void APIENTRY DepthFunc(GLenum func) {
    if (func == depthFuncSent)
        return;
    Flush();
    sink.depthFunc(func);
    depthFuncSent = func;
}

void APIENTRY BlendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == blendSent[0] && dfactor == blendSent[1])
        return;
    Flush();
    sink.blendFunc(sfactor, dfactor);
    blendSent[0] = sfactor;
    blendSent[1] = dfactor;
}

void SetCapability(GLenum cap, bool on) {
    const GLenum* found =
        std::find(std::begin(webGlCapabilities), std::end(webGlCapabilities), cap);
    if (found == std::end(webGlCapabilities))
        return;
    GLenum& sent = capabilitySent[found - webGlCapabilities];
    if (sent == static_cast<GLenum>(on))
        return;
    Flush();
    if (on)
        sink.enable(cap);
    else
        sink.disable(cap);
    sent = on;
}

// Texturing is the shader's and decides which batch a pair joins.
void APIENTRY Enable(GLenum cap) {
    if (cap == GL_TEXTURE_2D)
        texturing = true;
    else
        SetCapability(cap, true);
}

void APIENTRY Disable(GLenum cap) {
    if (cap == GL_TEXTURE_2D)
        texturing = false;
    else
        SetCapability(cap, false);
}

// The program sets both faces alike; points are never asked for.
void APIENTRY PolygonMode(GLenum face, GLenum mode) {
    if (face == GL_FRONT_AND_BACK)
        edgesOnly = mode == GL_LINE;
}

void APIENTRY GenTextures(GLsizei n, GLuint* names) {
    sink.genTextures(n, names);
    for (GLsizei i = 0; i < n; ++i)
        textures[names[i]] = TextureState{};
}

void APIENTRY DeleteTextures(GLsizei n, const GLuint* names) {
    FlushIfSampling();
    sink.deleteTextures(n, names);
    for (GLsizei i = 0; i < n; ++i) {
        textures.erase(names[i]);
        if (names[i] == boundTexture)
            boundTexture = 0;
    }
}

void APIENTRY BindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D || name == boundTexture)
        return;
    FlushIfSampling();
    sink.bindTexture(target, name);
    boundTexture = name;
    if (name != 0)
        textures.try_emplace(name);
}

void APIENTRY TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint, GLenum format, GLenum type, const GLvoid* pixels) {
    const int components = StoredComponents(internalFormat);
    if (target != GL_TEXTURE_2D || components == 0 || type != GL_UNSIGNED_BYTE)
        return;
    if (!pixels) {
        UploadTextureLevel(level, components, width, height, nullptr);
        return;
    }
    if (ReadCallerPixels(pixels, width, height, format, components, pixelScratch))
        UploadTextureLevel(level, components, width, height, pixelScratch.data());
}

void APIENTRY TexParameteri(GLenum target, GLenum pname, GLint param) {
    FlushIfSampling();
    sink.texParameteri(target, pname, param);
    if (pname == GL_TEXTURE_MIN_FILTER && boundTexture != 0)
        textures[boundTexture].minFilter = param;
}

// The backend keeps WebGL's own alignments (tight uploads, RGBA reads) and applies these.
void APIENTRY PixelStorei(GLenum pname, GLint param) {
    if (pname == GL_PACK_ALIGNMENT)
        packAlignment = param;
    else if (pname == GL_UNPACK_ALIGNMENT)
        unpackAlignment = param;
}

void APIENTRY ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, GLvoid* pixels) {
    if (type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0)
        return;
    Flush();
    if (format == GL_RGBA && packAlignment <= 4) {
        sink.readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    if (format != GL_RGB)
        return;
    pixelScratch.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    sink.readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixelScratch.data());
    RgbaToRgb(pixelScratch.data(), width, height, packAlignment, static_cast<uint8_t*>(pixels));
}

// WebGL draws to its one back buffer and reads from it.
void APIENTRY ReadBuffer(GLenum) {}

void APIENTRY Finish() {
    Flush();
    sink.finish();
}

const GLubyte* APIENTRY GetString(GLenum name) {
    return sink.getString(name);
}

} // namespace

void ImmediateBegin(GLenum mode) {
    Begin(mode);
}

void ImmediateEnd() {
    End();
}

void ImmediateVertex(GLfloat x, GLfloat y, GLfloat z) {
    Vertex3f(x, y, z);
}

void ImmediateTexCoord(GLfloat s, GLfloat t) {
    TexCoord2f(s, t);
}

void MultiplyCurrentMatrix(const double m[16]) {
    *currentMatrix = MultiplyByDoubles(*currentMatrix, m);
    MatrixChanged();
}

bool ReadCallerPixels(const void* pixels, int width, int height, GLenum format, int components,
                      std::vector<uint8_t>& out) {
    return ToWebGlPixels(pixels, width, height, format, unpackAlignment, components, out);
}

void UploadTextureLevel(GLint level, int components, int width, int height, const uint8_t* pixels) {
    FlushIfSampling();
    const GLenum format = WebGlFormat(components);
    sink.texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0, format,
                    GL_UNSIGNED_BYTE, pixels);
    if (boundTexture == 0 || level < 0 || level > 31)
        return;
    TextureState& texture = textures[boundTexture];
    if (level == 0 && (width != texture.width || height != texture.height)) {
        texture.levels = 0;
        texture.width = width;
        texture.height = height;
    }
    texture.levels |= 1u << level;
}

void InstallWebGlBackend(GlTable& table, const WebGlSink& webGl) {
    sink = webGl;
    table.glBegin = Begin;
    table.glEnd = End;
    table.glVertex3f = Vertex3f;
    table.glNormal3f = Normal3f;
    table.glTexCoord2f = TexCoord2f;
    table.glColor4f = Color4f;
    table.glLoadIdentity = LoadIdentity;
    table.glMatrixMode = MatrixMode;
    table.glTranslatef = Translatef;
    table.glRotatef = Rotatef;
    table.glViewport = Viewport;
    table.glShadeModel = ShadeModel;
    table.glClearColor = ClearColor;
    table.glClearDepth = ClearDepth;
    table.glClear = Clear;
    table.glDepthFunc = DepthFunc;
    table.glHint = Hint;
    table.glBlendFunc = BlendFunc;
    table.glEnable = Enable;
    table.glDisable = Disable;
    table.glPolygonMode = PolygonMode;
    table.glGenTextures = GenTextures;
    table.glDeleteTextures = DeleteTextures;
    table.glBindTexture = BindTexture;
    table.glTexImage2D = TexImage2D;
    table.glTexParameteri = TexParameteri;
    table.glPixelStorei = PixelStorei;
    table.glReadPixels = ReadPixels;
    table.glReadBuffer = ReadBuffer;
    table.glFinish = Finish;
    table.glGetString = GetString;
    FillWebGlGlu(table);
    ResetState();
}

void WebGlBackendFlush() {
    Flush();
}

void WebGlBackendContextCreated() {
    ResetState();
    MakeProgram();
    MakeVertexBuffer();
    sink.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sink.pixelStorei(GL_PACK_ALIGNMENT, 4);
}
