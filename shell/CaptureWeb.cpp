#include "shell/CaptureWeb.h"

#include "engine/DisplayWeb.h"
#include "engine/Fatal.h"
#include "engine/mvx_WinAPI.h"
#include "shell/CaptureOptions.h"
#include "shell/CaptureSession.h"
#include "shell/Program.h"

#include <emscripten.h>

namespace {

CaptureOptions options;

// The value of a query parameter of the page's address, written into `value` when it fits in
// `size` bytes; returns the bytes it needs with its terminator, 0 when there is none.
// clang-format off
EM_JS(int, OstrelAddressValue, (const char* name, char* value, int size), {
    const found = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (found == null)
        return 0;
    const needed = lengthBytesUTF8(found) + 1;
    if (needed <= size)
        stringToUTF8(found, value, size);
    return needed;
});
// clang-format on

// The frame as a PNG data URL, top row first, then the title that tells it is there.
// clang-format off
EM_JS(void, OstrelPublishFrame, (const uint8_t* rgb, int width, int height), {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    for (let i = 0, j = 0; i < width * height * 3; i += 3, j += 4) {
        image.data[j] = HEAPU8[rgb + i];
        image.data[j + 1] = HEAPU8[rgb + i + 1];
        image.data[j + 2] = HEAPU8[rgb + i + 2];
        image.data[j + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    window.ostrelCapturedFrame = canvas.toDataURL('image/png');
    document.title = 'captured';
});
// clang-format on

// Plays the frames before the requested time muted and reads the first one drawn back.
struct Capture : CaptureSession {
    int32_t time = 0; // the requested time
    std::vector<uint8_t> rgb;

    bool Draws(int32_t t) const override { return t >= time; }
    int32_t width = 0, height = 0;

    void Drawn(int32_t) override {
        if (!rgb.empty())
            return;
        rgb = ReadFrame();
        width = displayWidth;
        height = displayHeight;
        SendDestroy();
    }
};

} // namespace

// Read whole, whatever its length: a value cut short could still parse, as another one.
std::string AddressValue(const char* name, bool& given) {
    const int needed = OstrelAddressValue(name, nullptr, 0);
    given = needed != 0;
    std::string value(given ? needed : 1, '\0');
    if (given)
        OstrelAddressValue(name, value.data(), needed);
    value.resize(value.find('\0'));
    return value;
}

// The request is read as the capture tool's command line, so both accept the same values.
bool CaptureRequested(std::string& error) {
    bool given = false;
    const std::string time = AddressValue("capture", given);
    if (!given)
        return false;
    bool sizeGiven = false;
    const std::string size = AddressValue("size", sizeGiven);
    // dim=1: "Dim flashing lights" on, as the dialog's check box and --dim-flashes turn it on.
    bool dimGiven = false;
    const std::string dim = AddressValue("dim", dimGiven);
    if (dimGiven && dim != "1" && dim != "0") {
        error = "bad dim '" + dim + "' (1 for Dim flashing lights, 0 without)";
        return true;
    }
    const char* argv[] = {"capture", "--size",       sizeGiven ? size.c_str() : "800x600",
                          "--times", time.c_str(),   "--out",
                          "page",    "--dim-flashes"};
    const int argc = dimGiven && dim == "1" ? 8 : 7;
    if (!ParseCaptureOptions(argc, argv, options, error))
        return true;
    if (options.times.size() != 1)
        error = "the page captures one frame: give one time";
    return true;
}

void RunCapture() {
    SetSwapPacing(SwapPacing::NowAndThen);
    Capture capture;
    capture.time = options.times[0];
    Present(CaptureSettings(options.width, options.height, options.dimFlashes), capture);
    if (capture.rgb.empty())
        ShowMessageBox("Capture",
                       ("no frame at or after " + std::to_string(capture.time) +
                        " ms: the presentation ends at " + std::to_string(presentationEnd) + " ms")
                           .c_str());
    else
        OstrelPublishFrame(capture.rgb.data(), capture.width, capture.height);
}
