// The window module in the browser: the page's canvas at the chosen size, a WebGL 1 context on
// it, the browser's full-screen mode, and Escape from the page's keyboard.
#include "engine/DisplayWeb.h"
#include "engine/Fatal.h"
#include "engine/mvx_WinAPI.h"
#include "platform/WebGlBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

int32_t displayWidth = 0, displayHeight = 0, displayColorBits = 0;
bool displayFullscreen = false;
bool running = false;
SDL_Window* mainWindow = nullptr; // the page has no window of its own
void* glContext = nullptr;

namespace {

const char* const moduleCaption = "mvx_WinAPI";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
SwapPacing swapPacing = SwapPacing::AnimationFrame;
double lastYield = 0;

// Key presses wait in a queue until the frame loop takes them, as window messages do.
// Leaving the browser's full-screen mode is a close request: the browser keeps that Escape.
// clang-format off
EM_JS(bool, OstrelShowCanvas, (const char* title, int width, int height, bool fullscreen), {
    const stage = document.getElementById('stage');
    const canvas = document.getElementById('canvas');
    document.title = UTF8ToString(title);
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    stage.hidden = false;
    if (typeof ostrelFitCanvas == 'function')
        ostrelFitCanvas();
    const events = Module.ostrelWindowEvents = [];
    Module.ostrelOnKey = (e) => {
        if (e.key != 'Escape')
            return;
        e.preventDefault();
        events.push('escape');
    };
    Module.ostrelOnFullscreen = () => {
        if (!document.fullscreenElement)
            events.push('close');
    };
    window.addEventListener('keydown', Module.ostrelOnKey);
    // A touch screen always fills the screen, by full-screen mode or else the whole viewport.
    const touch = typeof ostrelTouch == 'function' && ostrelTouch();
    if (!touch && (!fullscreen || !stage.requestFullscreen))
        return true;
    stage.classList.add('fullscreen');
    canvas.style.width = canvas.style.height = "";
    if (!stage.requestFullscreen)
        return true;
    stage.requestFullscreen({navigationUI : 'hide'})
        .then(() => { document.addEventListener('fullscreenchange', Module.ostrelOnFullscreen); })
        .catch(() => {
            if (touch)
                return;
            // Refused (no user gesture left): the page shows it at its size instead.
            stage.classList.remove('fullscreen');
            canvas.style.width = width + 'px';
            canvas.style.height = height + 'px';
            if (typeof ostrelFitCanvas == 'function')
                ostrelFitCanvas();
        });
    return true;
});
// clang-format on

// clang-format off
EM_JS(void, OstrelHideCanvas, (), {
    const stage = document.getElementById('stage');
    if (Module.ostrelOnKey)
        window.removeEventListener('keydown', Module.ostrelOnKey);
    if (Module.ostrelOnFullscreen)
        document.removeEventListener('fullscreenchange', Module.ostrelOnFullscreen);
    Module.ostrelOnKey = Module.ostrelOnFullscreen = null;
    if (document.fullscreenElement)
        document.exitFullscreen().catch(() => {});
    stage.classList.remove('fullscreen', 'controls');
    stage.hidden = true;
});
// clang-format on

// clang-format off
EM_JS(int, OstrelTakeWindowEvent, (), {
    const events = Module.ostrelWindowEvents;
    return events && events.length ? (events.shift(), 1) : 0;
});
// clang-format on

// Resumes just after the browser has painted the next frame, so that what was drawn before
// the call is what the frame shows; in that task itself (see ostrelResume in the page). Returns
// the ms since the browser began that frame (its animation frame callback): the paint and a busy
// page delay the resumption, not the frame.
// clang-format off
EM_JS(double, OstrelAwaitFrame, (), {
    return Asyncify.handleSleep((wakeUp) => requestAnimationFrame(() => {
        const frameAt = performance.now();
        setTimeout(() => wakeUp(performance.now() - frameAt), 0);
    }));
});
// clang-format on

// WebGL has no choice of colour depth: 16 bits ("True Color" off) asks for nothing more than
// 32 does, so both get the browser's own colour buffer. No alpha in it, as on the desktop.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    return emscripten_webgl_create_context("#canvas", &attributes);
}

// Capture mode lets the browser in about every tenth of a second.
void YieldNowAndThen() {
    const double now = emscripten_get_now();
    if (now - lastYield < 100)
        return;
    emscripten_sleep(0);
    lastYield = emscripten_get_now();
}

// A browser grants a smaller drawing buffer than the canvas asks for where its limits are lower
// (texture size, memory); drawn into, the show would be cut or misplaced without a word.
// "it grants w x h" where the browser shrank the buffer, nothing where it gave no context.
[[noreturn]] void CannotDraw(int32_t width, int32_t height, const std::string& granted) {
    const std::string text =
        "This browser cannot draw " + std::to_string(width) + " x " + std::to_string(height) +
        " pixels" + (granted.empty() ? "" : ": it grants " + granted) + ". Choose a smaller size.";
    ReportFatal(moduleCaption, text.c_str());
}

void RefuseSmallerDrawingBuffer(int32_t width, int32_t height) {
    int grantedWidth = 0, grantedHeight = 0;
    emscripten_webgl_get_drawing_buffer_size(context, &grantedWidth, &grantedHeight);
    if (grantedWidth < width || grantedHeight < height)
        CannotDraw(width, height,
                   std::to_string(grantedWidth) + " x " + std::to_string(grantedHeight));
}

// Some browsers refuse the context outright for a canvas too large to draw, not only shrink it.
// clang-format off
EM_JS(bool, OstrelSmallContextWorks, (), {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 16;
    const gl = canvas.getContext('webgl');
    if (gl && gl.getExtension('WEBGL_lose_context'))
        gl.getExtension('WEBGL_lose_context').loseContext();
    return !!gl;
});
// clang-format on

} // namespace

void OpenDisplay(const char* title, int32_t width, int32_t height, int32_t colorBits,
                 bool fullscreen) {
    displayWidth = width;
    displayHeight = height;
    displayColorBits = colorBits;
    displayFullscreen = fullscreen;
    if (!OstrelShowCanvas(title, width, height, fullscreen))
        ReportFatal(moduleCaption, "Window could not be created");
    running = true;
    context = CreateContext();
    if (context <= 0 && OstrelSmallContextWorks())
        CannotDraw(width, height, "");
    if (context <= 0)
        ReportFatal(moduleCaption, "Render Context could not be set",
                    "the browser gives the canvas no WebGL 1 context");
    glContext = reinterpret_cast<void*>(static_cast<intptr_t>(context));
    emscripten_webgl_make_context_current(context);
    RefuseSmallerDrawingBuffer(width, height);
    WebGlBackendContextCreated();
}

void TearDownDisplay() {
    if (context > 0) {
        emscripten_webgl_make_context_current(0);
        emscripten_webgl_destroy_context(context);
        context = 0;
        glContext = nullptr;
    }
    OstrelHideCanvas();
    running = false;
}

void CloseDisplay() {
    TearDownDisplay();
}

void PumpOneMessage() {
    if (OstrelTakeWindowEvent())
        SendDestroy();
}

void SendDestroy() {
    running = false;
}

// The browser shows what was drawn when the page next yields: the backend's gathered draws go
// first. A lost context can no longer present anything, and nothing brings the textures back:
// the report says so rather than the desktop's failed swap.
bool SwapDisplayBuffers() {
    if (context <= 0)
        return true;
    if (emscripten_is_webgl_context_lost(context))
        ReportFatal(moduleCaption, "Render Context lost");
    WebGlBackendFlush();
    if (swapPacing == SwapPacing::AnimationFrame)
        OstrelAwaitFrame();
    else if (swapPacing == SwapPacing::NowAndThen)
        YieldNowAndThen();
    return !emscripten_is_webgl_context_lost(context);
}

double AwaitAnimationFrame() {
    return OstrelAwaitFrame();
}

void SetSwapPacing(SwapPacing pacing) {
    swapPacing = pacing;
}
