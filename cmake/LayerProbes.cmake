# Probes of the layer rule: for each layer, one source that includes a header of its own layer
# (must compile) and one that includes a header of a layer above it (must not). They build only
# when the test layers.upward_include asks for them, with the layer's own include set.
set(OSTREL_PROBE_DIR ${CMAKE_BINARY_DIR}/layer-probes)
set(OSTREL_LAYER_PROBES
    # layer          its own header          a header above it
    "ostrel_codec    codec/Zrk.h             platform/Sound.h"
    "ostrel_platform platform/Sound.h        engine/Random.h"
    "ostrel_engine   engine/Random.h         effects/Gem.h"
    "ostrel_effects  effects/Gem.h           timeline/Timeline.h"
    "ostrel_timeline timeline/Timeline.h     shell/Program.h"
    "ostrel_dialog   dialog/Settings.h       effects/Gem.h")
set(OSTREL_PROBE_LIST "")
foreach(probe ${OSTREL_LAYER_PROBES})
    string(REGEX REPLACE " +" ";" probe "${probe}")
    list(GET probe 0 layer)
    list(GET probe 1 own)
    list(GET probe 2 above)
    foreach(kind own above)
        file(CONFIGURE OUTPUT ${OSTREL_PROBE_DIR}/${layer}_${kind}.cpp
            CONTENT "#include \"${${kind}}\"\n" @ONLY)
        add_library(probe_${layer}_${kind} OBJECT EXCLUDE_FROM_ALL
            ${OSTREL_PROBE_DIR}/${layer}_${kind}.cpp)
        target_link_libraries(probe_${layer}_${kind} PRIVATE ${layer})
    endforeach()
    list(APPEND OSTREL_PROBE_LIST "${layer}:${above}")
endforeach()

# Builds the probes one after the other (ninja must not run twice at once in one folder).
add_test(NAME layers.upward_include
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/upward_include.sh ${CMAKE_BINARY_DIR}
        ${OSTREL_PROBE_LIST})
set_tests_properties(layers.upward_include PROPERTIES LABELS build TIMEOUT 300)
