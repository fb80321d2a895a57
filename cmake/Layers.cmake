# The layer targets of every build: the same names and the same shared sources on Linux,
# Windows and the browser. What differs by system sits in files named stem + suffix
# (GlApiSdl.cpp, GlApiWeb.cpp, ...); the platform's file lists its suffixes in OSTREL_VARIANTS
# and each layer takes the files of its stems that carry one of them.

# Sets `out` to folder/stem<suffix>.cpp for every stem and every suffix of the build that has
# such a file. A stem with no file for this build (LibraryNames in the browser) adds nothing.
function(ostrel_variants out folder)
    set(files "")
    foreach(stem ${ARGN})
        foreach(suffix ${OSTREL_VARIANTS})
            if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${stem}${suffix}.cpp)
                list(APPEND files ${folder}/${stem}${suffix}.cpp)
            endif()
        endforeach()
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# The wavelet image codec: no GL, SDL or shell in it.
add_subdirectory(${CMAKE_SOURCE_DIR}/codec ${CMAKE_BINARY_DIR}/codec)

# No GL library is linked: every GL and GLU entry point is bound by name at run time.
ostrel_variants(OSTREL_PLATFORM_VARIANTS platform GlApi LibraryNames Sound SoundDecodeAhead
    SoundDevices Startup)
ostrel_layer(ostrel_platform platform platform/DataPath.cpp platform/FrameCapture.cpp
    platform/HeardReports.cpp
    platform/Mp3Length.cpp platform/NullDrawing.cpp platform/ScaledFrame.cpp platform/Sound.cpp
    ${OSTREL_PLATFORM_VARIANTS})

# The WebGL backend of the GL table, pure C++: the browser's platform links it, native tests
# record it.
ostrel_layer(ostrel_webgl platform platform/WebGlBackend.cpp platform/WebGlGlu.cpp
    platform/WebGlMatrix.cpp platform/WebGlPixels.cpp platform/WebGlPrimitives.cpp)
# Built only where something links it: the desktop GL headers of Windows have no WebGL names.
set_target_properties(ostrel_webgl PROPERTIES EXCLUDE_FROM_ALL TRUE)

ostrel_variants(OSTREL_ENGINE_VARIANTS engine Fatal mvx_WinAPI)
ostrel_layer(ostrel_engine engine engine/DisplayModes.cpp engine/DynamicTexture.cpp
    engine/ImageTexture.cpp engine/ParticleArray.cpp engine/Random.cpp engine/SpeckField.cpp
    engine/TextureUpload.cpp ${OSTREL_ENGINE_VARIANTS})
target_link_libraries(ostrel_engine PUBLIC ostrel_platform ostrel_codec)

ostrel_layer(ostrel_effects effects effects/CrossFade.cpp effects/FilmDirt.cpp effects/Gem.cpp
    effects/GlowBall.cpp effects/LoadingFrame.cpp effects/Logo.cpp effects/Plates.cpp effects/RenderState.cpp
    effects/Ribbon.cpp effects/SceneState.cpp effects/Tiles.cpp effects/Tube.cpp
    effects/Tunnel.cpp effects/Urchin.cpp)
target_link_libraries(ostrel_effects PUBLIC ostrel_engine)

ostrel_layer(ostrel_timeline timeline timeline/Schedule.cpp timeline/Timeline.cpp)
target_link_libraries(ostrel_timeline PUBLIC ostrel_effects)

# The toolkit stays inside the dialog's own library.
ostrel_variants(OSTREL_DIALOG_VARIANTS dialog ConfigDialog)
ostrel_layer(ostrel_dialog dialog dialog/ConfigDialogProc.cpp dialog/DialogTemplate.cpp
    dialog/Settings.cpp ${OSTREL_DIALOG_VARIANTS})
target_link_libraries(ostrel_dialog PUBLIC ostrel_engine)
# The dialog template, built in as text: the parser, the toolkits' dialogs and the page's form
# are made from it.
ostrel_embed_dialog_template(ostrel_dialog ${CMAKE_BINARY_DIR}/generated)

# Everything of the presentation but its entry point: start-up, the frame loop, the capture
# session the capture tool and the page's capture mode share.
ostrel_variants(OSTREL_SHELL_VARIANTS shell Capture Program ProgramFolder)
ostrel_layer(ostrel_shell shell shell/CaptureOptions.cpp shell/CaptureSession.cpp shell/ClockTrace.cpp
    shell/DimFlashes.cpp shell/DimSpans.cpp shell/FramePacing.cpp shell/FrameSteps.cpp shell/Program.cpp shell/Resources.cpp
    ${OSTREL_SHELL_VARIANTS})
target_link_libraries(ostrel_shell PUBLIC ostrel_timeline ostrel_dialog)

# The program: the entry point of this system.
ostrel_variants(OSTREL_MAIN shell Main)

# An include of a higher layer's header fails in every build.
include(${CMAKE_SOURCE_DIR}/cmake/LayerProbes.cmake)
