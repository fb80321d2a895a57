# The browser build (Emscripten): WebAssembly, WebGL 1 and Web Audio behind the same seams.
# It makes a site: index.html and its files, ostrel.js + ostrel.wasm, and the data package
# (ostrel-data.js + ostrel.data) packed from the Linux build's data/, which the data
# generators there made.

set(OSTREL_LINUX_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The Linux build whose data/ the site packs")

add_subdirectory(codec)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Everything of the presentation; the desktop's platform files stay out, the *Web.cpp files
# take their place.
file(GLOB OSTREL_CORE_SOURCES CONFIGURE_DEPENDS
    platform/*.cpp engine/*.cpp timeline/*.cpp effects/*.cpp dialog/*.cpp shell/*.cpp)
list(FILTER OSTREL_CORE_SOURCES EXCLUDE REGEX "(Posix|Win32|Gtk)\\.cpp$")
list(FILTER OSTREL_CORE_SOURCES EXCLUDE REGEX
    "/(engine/mvx_WinAPI|engine/Fatal|platform/Sound(Sdl|Desktop|DecodeAhead|Pulse|Wasapi)|platform/Startup|platform/GlApi|platform/FramePng|shell/Main|shell/MainWeb)\\.cpp$")
# The capture mode plays earlier frames without drawing, as the capture tool does.
list(APPEND OSTREL_CORE_SOURCES tools/capture/CaptureOptions.cpp tools/capture/NullDrawing.cpp)
add_library(ostrel_core STATIC ${OSTREL_CORE_SOURCES})
target_include_directories(ostrel_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(ostrel_core PUBLIC ostrel_codec)

# The dialog template, built in as text: the page's form is made from it.
ostrel_embed_dialog_template(ostrel_core ${CMAKE_BINARY_DIR}/generated)

# ASYNCIFY keeps the desktop's synchronous start-up and frame loop: the dialog, the buffer
# swap and the decoding of the music await the browser. Only direct calls lead to an await,
# so calls through the GL table and the timeline's tables stay uninstrumented.
add_executable(ostrel shell/MainWeb.cpp)
target_link_libraries(ostrel PRIVATE ostrel_core)
target_link_options(ostrel PRIVATE
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
    -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
    # The run-time error report names the failing call's code address, as on the desktop.
    -sUSE_OFFSET_CONVERTER=1)

# The page and its files.
set(OSTREL_PAGE_FILES index.html ostrel-page.css ostrel-page.js)
foreach(file ${OSTREL_PAGE_FILES})
    configure_file(${CMAKE_SOURCE_DIR}/resources/web/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()

# The data package: file_packager alone remakes it, so a test can pack a data/ that lacks a
# file beside the same program.
file(GLOB OSTREL_DATA_FILES CONFIGURE_DEPENDS ${OSTREL_LINUX_BUILD}/data/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/ostrel.data ${CMAKE_BINARY_DIR}/ostrel-data.js
    COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ostrel.data
        --preload ${OSTREL_LINUX_BUILD}/data@/data --js-output=ostrel-data.js
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${OSTREL_DATA_FILES}
    COMMENT "Packing data/ into ostrel.data"
    VERBATIM)
add_custom_target(ostrel_data ALL
    DEPENDS ${CMAKE_BINARY_DIR}/ostrel.data ${CMAKE_BINARY_DIR}/ostrel-data.js)
