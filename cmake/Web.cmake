# The browser build (Emscripten): WebAssembly, WebGL 1 and Web Audio behind the same seams.
# It makes a site: index.html and its files, ostrel.js + ostrel.wasm, and the data package
# (ostrel-data.js + ostrel.data) packed from the Linux build's data/, which the data
# generators there made.

set(OSTREL_LINUX_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The Linux build whose data/ the site packs")

enable_testing()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(OSTREL_VARIANTS Web)
include(cmake/Layers.cmake)
# WebGL through our own backend of the GL table.
target_link_libraries(ostrel_platform PUBLIC ostrel_webgl)

# ASYNCIFY keeps the desktop's synchronous start-up and frame loop: the dialog, the buffer
# swap and the decoding of the music await the browser. Only direct calls lead to an await,
# so calls through the GL table and the timeline's tables stay uninstrumented. The awaits are
# the imports named here; each resumes the program from a task (ostrelResume in the page).
set(OSTREL_AWAITS OstrelAwaitFrame OstrelDialogNextCommand OstrelAudioOpen OstrelAudioDecode
    OstrelAudioPlay OstrelAudioRelease)
list(JOIN OSTREL_AWAITS "," OSTREL_AWAITS)
add_executable(ostrel ${OSTREL_MAIN})
target_link_libraries(ostrel PRIVATE ostrel_shell)
target_link_options(ostrel PRIVATE
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
    -sASYNCIFY_IMPORTS=${OSTREL_AWAITS}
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
