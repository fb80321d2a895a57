// The tests never play aloud or open message boxes, whether ctest or a person starts them: SDL's
// silent dummy device and printed reports, unless the environment asks for others.
#include <cstdlib>

namespace {

const bool quiet = [] {
    setenv("OSTREL_AUDIO", "sdl", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("OSTREL_QUIET_BOXES", "1", 0);
    return true;
}();

} // namespace
