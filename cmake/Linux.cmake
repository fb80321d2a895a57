# The Linux build: SDL2 for the window, the events and the sound output, libmpg123, GTK 3 for
# the dialog; the data generators, the tools, the tests, the benchmarks and the packages.

# Address and undefined-behaviour sanitizers for the test binary's second build. Every report
# stops the program (-fno-sanitize-recover): a report that only prints passes a test.
option(OSTREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(OSTREL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# The encoder of the generated soundtrack (and of the sound tests' fixtures); it has no
# pkg-config file.
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
add_library(Mp3Lame::Mp3Lame UNKNOWN IMPORTED)
set_target_properties(Mp3Lame::Mp3Lame PROPERTIES IMPORTED_LOCATION ${MP3LAME_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MP3LAME_INCLUDE_DIR})
# Playing needs neither: without them the build leaves out the tests or the benchmarks.
find_package(GTest QUIET)
find_package(benchmark QUIET)

enable_testing()
include(GoogleTest)

# Desktop: what both desktops share (decoding ahead with libmpg123).
set(OSTREL_VARIANTS Posix Desktop Sdl Pulse Gtk)
include(cmake/Layers.cmake)
target_link_libraries(ostrel_platform PUBLIC PkgConfig::SDL2
    PRIVATE PkgConfig::MPG123 PkgConfig::PULSE)
target_link_libraries(ostrel_dialog PRIVATE PkgConfig::GTK3)

add_executable(ostrel ${OSTREL_MAIN})
target_link_libraries(ostrel PRIVATE ostrel_shell)

add_subdirectory(resources)
add_subdirectory(tools)
if(GTest_FOUND)
    add_subdirectory(tests)
else()
    message(STATUS "GoogleTest not found: the tests are left out")
endif()
if(benchmark_FOUND)
    add_subdirectory(bench)
else()
    message(STATUS "Google Benchmark not found: the benchmarks are left out")
endif()

include(packaging/Packaging.cmake)
