/*
 * Replaces the program's GL and GLU table with functions that store each call as a GlCall in the
 * active recorder. Macros generate a plain stub for every entry; a few handwritten ones also hand
 * out texture names, copy pixels or return a usable pointer. The stubs are free functions and find
 * their recorder through activeRecorder, so it must be set while the table is in use. The
 * destructor puts the earlier table back.
 */
#include "support/GlRecorder.h"

#include <sstream>
#include <type_traits>

GlRecorder* activeRecorder = nullptr;

namespace {

template <typename T> double AsNumber(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

// Stands in for a stored call when keep refuses one, so that stubs can still append to the
// reference they get.
GlCall discarded;

// The reference returned points into calls and holds only until the next call is recorded, so a
// stub must finish filling it at once.
template <typename... Args> GlCall& Record(const char* name, Args... args) {
    if (activeRecorder->look) {
        // The extra 0.0 keeps the array from being empty for calls without arguments; the count
        // passed to look leaves it out.
        const double numbers[] = {AsNumber(args)..., 0.0};
        activeRecorder->look(name, numbers, sizeof...(args));
    }
    if (activeRecorder->keep && !activeRecorder->keep(name)) {
        // Without this, texture names appended by earlier refused calls would pile up.
        discarded.args.clear();
        return discarded;
    }
    activeRecorder->calls.push_back(GlCall{name, {AsNumber(args)...}, {}});
    return activeRecorder->calls.back();
}

// Gives plain stubs a result to return: zero for numbers, null for pointers.
template <typename R> R DefaultResult() {
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

#define OSTREL_RECORD_FN(ret, name, params, args)                                                  \
    ret APIENTRY Record_##name params {                                                            \
        Record(#name OSTREL_ARGS_TAIL args);                                                       \
        return DefaultResult<ret>();                                                               \
    }
// args arrives with its parentheses, which turns the name before it into a macro call. __VA_OPT__
// adds the comma only when there are arguments, so a call without them becomes Record("glEnd").
#define OSTREL_ARGS_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
OSTREL_GL_FUNCTIONS(OSTREL_RECORD_FN)
OSTREL_GLU_FUNCTIONS(OSTREL_RECORD_FN)
#undef OSTREL_RECORD_FN

std::vector<uint8_t> CopyPixels(GLsizei width, GLsizei height, const void* pixels) {
    if (!pixels || width <= 0 || height <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // Four bytes per pixel are read whatever the format argument says, so a 2 x 2 image must
    // supply 16 bytes. Widening to size_t first keeps the product from overflowing int.
    return std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(width) * height * 4);
}

void RecordGenTextures(GLsizei n, GLuint* textures) {
    // look and keep run inside Record, so look sees only n and not the names added below. With a
    // new recorder, asking for three textures stores the arguments 3, 1, 2, 3.
    GlCall& call = Record("glGenTextures", n);
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = activeRecorder->nextTextureName++;
        call.args.push_back(textures[i]);
    }
}

void RecordDeleteTextures(GLsizei n, const GLuint* textures) {
    GlCall& call = Record("glDeleteTextures", n);
    for (GLsizei i = 0; i < n; ++i)
        call.args.push_back(textures[i]);
}

void RecordTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                      GLsizei height, GLint border, GLenum format, GLenum type,
                      const GLvoid* pixels) {
    GlCall& call = Record("glTexImage2D", target, level, internalFormat, width, height, border,
                          format, type, pixels);
    call.data = CopyPixels(width, height, pixels);
}

GLint RecordBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                           GLenum format, GLenum type, const void* data) {
    GlCall& call =
        Record("gluBuild2DMipmaps", target, internalFormat, width, height, format, type, data);
    call.data = CopyPixels(width, height, data);
    // Zero is GLU's success code.
    return 0;
}

GLUquadric* RecordNewQuadric() {
    // Each call yields a new non-null pointer, the first being 0x1010, so that quadrics can be
    // told apart. There is no object behind it.
    static uintptr_t fakeQuadric = 0x1000;
    fakeQuadric += 0x10;
    Record("gluNewQuadric");
    return reinterpret_cast<GLUquadric*>(fakeQuadric);
}

const GLubyte* RecordGetString(GLenum name) {
    Record("glGetString", name);
    return reinterpret_cast<const GLubyte*>("recorder");
}

} // namespace

GlRecorder::GlRecorder() : previous(gl) {
    GlTable table;
// Every entry gets its plain stub first; the assignments after the macros then replace the special
// ones, so this order matters.
#define OSTREL_INSTALL_FN(ret, name, params, args) table.name = Record_##name;
    OSTREL_GL_FUNCTIONS(OSTREL_INSTALL_FN)
    OSTREL_GLU_FUNCTIONS(OSTREL_INSTALL_FN)
#undef OSTREL_INSTALL_FN
    table.glGenTextures = RecordGenTextures;
    table.glDeleteTextures = RecordDeleteTextures;
    table.glTexImage2D = RecordTexImage2D;
    table.gluBuild2DMipmaps = RecordBuild2DMipmaps;
    table.gluNewQuadric = RecordNewQuadric;
    table.glGetString = RecordGetString;
    gl = table;
    activeRecorder = this;
}

GlRecorder::~GlRecorder() {
    gl = previous;
    activeRecorder = nullptr;
}

std::vector<GlCall> GlRecorder::Named(const std::string& name) const {
    std::vector<GlCall> result;
    for (const GlCall& call : calls)
        if (call.name == name)
            result.push_back(call);
    return result;
}

size_t GlRecorder::Count(const std::string& name) const {
    size_t count = 0;
    for (const GlCall& call : calls)
        count += call.name == name;
    return count;
}

std::vector<std::string> GlRecorder::Names() const {
    std::vector<std::string> names;
    for (const GlCall& call : calls)
        names.push_back(call.name);
    return names;
}

// The stream's default six significant digits hide float rounding: 3.4f, stored as
// 3.4000000953674316, prints as 3.4. Large values turn to exponents, so 1000000 prints as 1e+06.
std::string FormatCall(const GlCall& call) {
    std::ostringstream out;
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i ? ", " : "") << call.args[i];
    out << ")";
    return out.str();
}

std::string GlRecorder::Dump() const {
    std::string text;
    for (const GlCall& call : calls)
        text += FormatCall(call) + "\n";
    return text;
}
