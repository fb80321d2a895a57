# Writes the program's Windows resource script from the dialog template, so that the Linux and
# the Windows dialog have one source: dialog 108, icon group 1 and the version information.
# cmake -DTEMPLATE=Config.dlg -DICON=ostrel.ico -DVERSION=1.0.0 -DOUTPUT=ostrel.rc -P this file

# The template's generic family is the Windows dialog font of the same kind.
set(windowsFonts "Sans=MS Sans Serif")
set(classes "DEFPUSHBUTTON=Button|BS_DEFPUSHBUTTON" "PUSHBUTTON=Button|BS_PUSHBUTTON"
    "COMBOBOX=ComboBox|0" "AUTOCHECKBOX=Button|BS_AUTOCHECKBOX" "LTEXT=Static|SS_LEFT"
    "CTEXT=Static|SS_CENTER" "GROUPBOX=Button|BS_GROUPBOX")
set(flags "TABSTOP=WS_TABSTOP" "GROUP=WS_GROUP" "DROPDOWNLIST=CBS_DROPDOWNLIST"
    "VSCROLL=WS_VSCROLL")

function(lookup table key result)
    foreach(entry ${${table}})
        if(entry MATCHES "^${key}=(.*)$")
            set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${TEMPLATE}: no Windows rule for ${key}")
endfunction()

file(STRINGS ${TEMPLATE} lines)
set(controls "")
foreach(line ${lines})
    if(line MATCHES "^#" OR line STREQUAL "")
        continue()
    elseif(line MATCHES "^DIALOG (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)$")
        set(dialogId ${CMAKE_MATCH_1})
        set(dialogBox "${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}")
    elseif(line MATCHES "^CAPTION \"([^\"]*)\"$")
        set(caption "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^FONT ([0-9]+) \"([^\"]*)\"$")
        set(fontPoints ${CMAKE_MATCH_1})
        lookup(windowsFonts "${CMAKE_MATCH_2}" fontName)
    elseif(line MATCHES
           "^([A-Z]+) \"([^\"]*)\" (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)(.*)$")
        set(text "${CMAKE_MATCH_2}")
        set(id ${CMAKE_MATCH_3})
        set(box "${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7}")
        set(rest "${CMAKE_MATCH_8}")
        lookup(classes ${CMAKE_MATCH_1} class)
        string(REPLACE "|" ";" class "${class}")
        list(GET class 0 className)
        list(GET class 1 style)
        string(STRIP "${rest}" rest)
        if(NOT rest STREQUAL "")
            string(REPLACE " " ";" rest "${rest}")
            foreach(flag ${rest})
                lookup(flags ${flag} windowsFlag)
                string(APPEND style " | ${windowsFlag}")
            endforeach()
        endif()
        string(APPEND controls
            "    CONTROL \"${text}\", ${id}, \"${className}\", ${style}, ${box}\n")
    else()
        message(FATAL_ERROR "${TEMPLATE}: cannot read the line: ${line}")
    endif()
endforeach()

string(REPLACE "." ", " versionCommas "${VERSION}.0")
file(WRITE ${OUTPUT} "// Generated from ${TEMPLATE}; edit that file instead.
#include <windows.h>

LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL
1 ICON \"${ICON}\"

VS_VERSION_INFO VERSIONINFO
FILEVERSION ${versionCommas}
PRODUCTVERSION ${versionCommas}
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
    BLOCK \"StringFileInfo\"
    BEGIN
        BLOCK \"040904B0\"
        BEGIN
            VALUE \"FileDescription\", \"Ostrel\"
            VALUE \"FileVersion\", \"${VERSION}\"
            VALUE \"InternalName\", \"ostrel\"
            VALUE \"OriginalFilename\", \"ostrel.exe\"
            VALUE \"ProductName\", \"Ostrel\"
            VALUE \"ProductVersion\", \"${VERSION}\"
        END
    END
    BLOCK \"VarFileInfo\"
    BEGIN
        VALUE \"Translation\", 0x0409, 1200
    END
END

LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
${dialogId} DIALOG ${dialogBox}
STYLE WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
CAPTION \"${caption}\"
FONT ${fontPoints}, \"${fontName}\"
BEGIN
${controls}END
")
