# The configuration dialog's template (resources/Config.dlg) built into `target` as a text
# literal: ConfigDialogTemplate.inc in `folder`, which joins the target's include folders.
function(ostrel_embed_dialog_template target folder)
    set(template ${CMAKE_SOURCE_DIR}/resources/Config.dlg)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    file(READ ${template} OSTREL_DIALOG_TEXT)
    file(CONFIGURE OUTPUT ${folder}/ConfigDialogTemplate.inc
        CONTENT "R\"dlg(@OSTREL_DIALOG_TEXT@)dlg\"\n" @ONLY)
    target_include_directories(${target} PRIVATE ${folder})
endfunction()
