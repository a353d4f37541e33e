# Installation and the Debian package: `cmake --install build` and, in the build folder,
# `cpack -G DEB`.
include(GNUInstallDirs)

install(TARGETS wpinfo wpinfo-vga RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/wpinfo-vga.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/wpinfo-vga.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A module of its own, composed afresh: build/WP_INFO.MOD keeps in its last byte the device
# chosen in the build folder, and the installed one must still ask.
set(WPINFO_INSTALLED_MUSIC ${CMAKE_BINARY_DIR}/installed/WP_INFO.MOD)
set(WPINFO_INSTALLED_SCORE ${CMAKE_SOURCE_DIR}/data/music/score.txt)
if(WPINFO_PACK_OUTPUT)
  add_custom_command(
    OUTPUT ${WPINFO_INSTALLED_MUSIC}
    COMMAND ${CMAKE_COMMAND} -E copy ${WPINFO_PACK_OUTPUT}/WP_INFO.MOD ${WPINFO_INSTALLED_MUSIC}
    DEPENDS wpinfo_music_file
    COMMENT "Taking the pack's WP_INFO.MOD to install"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT ${WPINFO_INSTALLED_MUSIC}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/installed
    COMMAND compose_module ${WPINFO_INSTALLED_SCORE} ${WPINFO_INSTALLED_MUSIC}
    DEPENDS compose_module ${WPINFO_INSTALLED_SCORE}
    COMMENT "Composing the WP_INFO.MOD to install"
    VERBATIM)
endif()
add_custom_target(wpinfo_installed_music ALL DEPENDS ${WPINFO_INSTALLED_MUSIC})
install(FILES ${WPINFO_INSTALLED_MUSIC} DESTINATION ${CMAKE_INSTALL_DATADIR}/wpinfo)

# The manual page compressed as Debian keeps them, and wpinfo-vga's name for it.
set(WPINFO_INSTALLED_MANUAL ${CMAKE_BINARY_DIR}/installed/wpinfo.6.gz)
add_custom_command(
  OUTPUT ${WPINFO_INSTALLED_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/wpinfo.6 ${CMAKE_BINARY_DIR}/installed
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/installed/wpinfo.6
  DEPENDS ${CMAKE_SOURCE_DIR}/data/wpinfo.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(wpinfo_installed_manual ALL DEPENDS ${WPINFO_INSTALLED_MANUAL})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/installed)
file(CREATE_LINK wpinfo.6.gz ${CMAKE_BINARY_DIR}/installed/wpinfo-vga.6.gz SYMBOLIC)
install(FILES ${WPINFO_INSTALLED_MANUAL} ${CMAKE_BINARY_DIR}/installed/wpinfo-vga.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The installation test runs this cmake on this build and reads the module composed above.
if(TARGET wpinfo_tests)
  target_compile_definitions(wpinfo_tests PRIVATE WPINFO_CMAKE="${CMAKE_COMMAND}")
  add_dependencies(wpinfo_tests wpinfo_installed_music wpinfo_installed_manual)
endif()

set(CPACK_PACKAGE_NAME ${WPINFO_NAME})
if(WPINFO_PACK_VERSION)
  set(CPACK_PACKAGE_VERSION ${WPINFO_PACK_VERSION})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "demo party information viewer with MOD music")
# Lines as the package's description shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A full-screen viewer of a demo party's information sheet in Polish, in an\n"
       "80x25 colour text screen, with background music from a MOD module played\n"
       "through emulations of the PC speaker, a Covox-style D/A converter and a\n"
       "Sound Blaster. wpinfo runs in a terminal, wpinfo-vga in a window that\n"
       "draws the VGA text mode.")
if(WPINFO_PACK_TITLE)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${WPINFO_PACK_TITLE}: the party's information viewer")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
         "The information sheet of ${WPINFO_PACK_TITLE} in an 80x25 colour text screen,\n"
         "with the party's music. ${WPINFO_NAME} runs in a terminal, ${WPINFO_NAME}-vga in\n"
         "a window that draws the VGA text mode.")
endif()
set(CPACK_PACKAGE_CONTACT "Tiska / Velto Design")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
