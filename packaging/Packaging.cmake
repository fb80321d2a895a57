# The Debian package, made by CPack from the install rules; scripts/package.sh makes the
# archives and runs CPack. The version comes from project().
include(GNUInstallDirs)
set(OSTREL_MAINTAINER "the Ostrel authors <ostrel@example.org>")
set(OSTREL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(OSTREL_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Debian wants the changelog and the manual page compressed with gzip -9n (no name, no time).
configure_file(${OSTREL_PACKAGING_DIR}/changelog.in ${OSTREL_PACKAGING_OUT}/changelog @ONLY)
configure_file(${OSTREL_PACKAGING_DIR}/ostrel.6.in ${OSTREL_PACKAGING_OUT}/ostrel.6 @ONLY)
configure_file(${OSTREL_PACKAGING_DIR}/ostrel-capture.1.in ${OSTREL_PACKAGING_OUT}/ostrel-capture.1
    @ONLY)
foreach(doc changelog ostrel.6 ostrel-capture.1)
    add_custom_command(OUTPUT ${OSTREL_PACKAGING_OUT}/${doc}.gz
        COMMAND gzip -9nkf ${doc}
        DEPENDS ${OSTREL_PACKAGING_OUT}/${doc}
        WORKING_DIRECTORY ${OSTREL_PACKAGING_OUT}
        VERBATIM)
    list(APPEND OSTREL_PACKAGING_DOCS ${OSTREL_PACKAGING_OUT}/${doc}.gz)
endforeach()
add_custom_target(ostrel_packaging_docs ALL DEPENDS ${OSTREL_PACKAGING_DOCS})

install(FILES ${OSTREL_PACKAGING_OUT}/changelog.gz ${OSTREL_PACKAGING_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)
install(FILES ${OSTREL_PACKAGING_OUT}/ostrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${OSTREL_PACKAGING_OUT}/ostrel-capture.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "the Ostrel authors")
set(CPACK_PACKAGE_CONTACT ${OSTREL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual presentation")
# CPack keeps the line breaks; Debian wants lines under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ostrel plays about five minutes of OpenGL effects (a flare tunnel, a tumbling\n"
    "gem, a glowing ball, a ribbon, an urchin, a wobbling tube and a closing logo),\n"
    "drawn frame after frame in time with the playback position of its music.\n"
    "A small dialog first asks for the resolution, full screen or a window, the\n"
    "colour depth and the music; Escape ends the presentation early. It runs on\n"
    "any GPU or on Mesa's software renderer.\n"
    "ostrel-capture renders it, without a display, to a video (with ffmpeg) or\n"
    "to pictures, every frame as designed however slow the machine.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GL and GLU are opened by name at run time, out of dpkg-shlibdeps' sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglu1-mesa")
# ostrel-capture writes videos through ffmpeg; the program plays without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR, so that the launcher and the desktop entry name /usr, not the staging
# folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# The release files tested as a user meets them. scripts/test.sh makes them first, with
# `scripts/package.sh --build build --out build/package-test`: packing builds, and no test
# compiles here. Installing the Debian package needs root.
set(OSTREL_PACKAGE_TEST_OUT ${CMAKE_BINARY_DIR}/package-test)
set(OSTREL_PACKAGE_TESTS ${CMAKE_SOURCE_DIR}/tests/package)
add_test(NAME package.reproducible
    COMMAND bash ${OSTREL_PACKAGE_TESTS}/reproducible_test.sh ${CMAKE_BINARY_DIR}
        ${OSTREL_PACKAGE_TEST_OUT})
add_test(NAME package.deb
    COMMAND bash ${OSTREL_PACKAGE_TESTS}/deb_test.sh
        ${OSTREL_PACKAGE_TEST_OUT}/ostrel_${PROJECT_VERSION}_amd64.deb)
add_test(NAME package.linux_archive
    COMMAND bash ${OSTREL_PACKAGE_TESTS}/archive_test.sh
        ${OSTREL_PACKAGE_TEST_OUT}/ostrel-${PROJECT_VERSION}-linux-x86_64.tar.gz)
# The web archive, played in headless Chromium.
add_test(NAME package.web_archive
    COMMAND bash ${OSTREL_PACKAGE_TESTS}/web_zip_test.sh
        ${OSTREL_PACKAGE_TEST_OUT}/ostrel-${PROJECT_VERSION}-web.zip)
set_tests_properties(package.web_archive PROPERTIES LABELS package TIMEOUT 300)
set_tests_properties(package.reproducible PROPERTIES LABELS package TIMEOUT 600)
set_tests_properties(package.deb package.linux_archive PROPERTIES LABELS "package;xvfb"
    TIMEOUT 300)
# Installing needs root: skipped, saying so, for anyone else.
set_tests_properties(package.deb PROPERTIES SKIP_RETURN_CODE 77)
# The Windows archive exists where the Windows build does.
if(EXISTS ${CMAKE_SOURCE_DIR}/scripts/build-windows.sh)
    add_test(NAME package.windows_archive
        COMMAND bash ${OSTREL_PACKAGE_TESTS}/windows_zip_test.sh
            ${OSTREL_PACKAGE_TEST_OUT}/ostrel-${PROJECT_VERSION}-windows-x64.zip)
    set_tests_properties(package.windows_archive PROPERTIES
        LABELS "package;xvfb;windows" TIMEOUT 300)
endif()
