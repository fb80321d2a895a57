# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake). SDL2,
# mpg123 and GoogleTest come from build-win/deps/prefix (scripts/build-windows.sh builds them).
# The data generators and the Linux tools are not built here: data/ is the Linux build's.

set(OSTREL_LINUX_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The Linux build whose data/ and zrk_dump the Windows build uses")

find_package(SDL2 REQUIRED CONFIG)
find_package(mpg123 REQUIRED CONFIG)
# The DLL is built with large-file support and exports only the 64-bit offset names
# (mpg123_open_64); its header picks those when the user asks for 64-bit offsets too.
set_property(TARGET MPG123::libmpg123 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
    _FILE_OFFSET_BITS=64)
find_package(GTest REQUIRED CONFIG)

enable_language(RC)
enable_testing()
include(GoogleTest)

# Copies the DLLs an executable imports from our prefix next to it.
function(ostrel_copy_runtime_dlls target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}>
            $<TARGET_FILE_DIR:${target}>
        COMMAND_EXPAND_LISTS)
endfunction()

# Executables and DLLs land in the build's top folder, as the program ships.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(OSTREL_VARIANTS Win32 Desktop Sdl Wasapi)
include(cmake/Layers.cmake)
# No GL library is linked: opengl32 comes through SDL's loader, glu32 is opened by name.
# WASAPI is COM.
target_link_libraries(ostrel_platform PUBLIC SDL2::SDL2 PRIVATE MPG123::libmpg123 ole32)

# The dialog template as dialog resource 108.
set(OSTREL_DIALOG_TEMPLATE ${CMAKE_SOURCE_DIR}/resources/Config.dlg)

set(OSTREL_RC ${CMAKE_BINARY_DIR}/generated/ostrel.rc)
set(OSTREL_ICO ${OSTREL_LINUX_BUILD}/resources/ostrel.ico)
add_custom_command(OUTPUT ${OSTREL_RC}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${OSTREL_DIALOG_TEMPLATE} -DICON=${OSTREL_ICO}
        -DVERSION=${PROJECT_VERSION} -DOUTPUT=${OSTREL_RC}
        -P ${CMAKE_SOURCE_DIR}/cmake/WindowsResources.cmake
    DEPENDS ${OSTREL_DIALOG_TEMPLATE} ${OSTREL_ICO} ${CMAKE_SOURCE_DIR}/cmake/WindowsResources.cmake
    COMMENT "Writing the Windows resource script from the dialog template"
    VERBATIM)

# The program: GUI subsystem, so no console window opens.
add_executable(ostrel WIN32 ${OSTREL_MAIN} ${OSTREL_RC})
target_link_libraries(ostrel PRIVATE ostrel_shell)
ostrel_copy_runtime_dlls(ostrel)

# data/ beside the program: a copy of what the Linux build's generators made.
add_custom_target(ostrel_data ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OSTREL_LINUX_BUILD}/data ${CMAKE_BINARY_DIR}/data
    COMMENT "Copying data/ from the Linux build"
    VERBATIM)

add_subdirectory(tests/windows)
