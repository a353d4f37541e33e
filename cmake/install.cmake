# Installation and the Debian package: `cmake --install build` and, in the build folder,
# `cpack -G DEB`. Every installed name comes from WPINFO_NAME. The kit's party packages take
# the same rules (kit/package/): WPINFO_KIT_PROGRAMS are then the generic terminal and window
# programs, installed under the party's names, and WPINFO_KIT_CONVERTED is what pack_converter
# wrote for the party (its module and its pack file).
include(GNUInstallDirs)
get_filename_component(WPINFO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

set(WPINFO_INSTALLED ${CMAKE_BINARY_DIR}/installed)
file(MAKE_DIRECTORY ${WPINFO_INSTALLED})

# A party's package says what its pack file says about itself: package_texts writes its
# control fields (package.cmake), its copyright and its changelog from it.
if(WPINFO_KIT_CONVERTED)
  set(WPINFO_KIT_PACK_FILE ${WPINFO_KIT_CONVERTED}/${WPINFO_NAME}.wpk)
  execute_process(COMMAND ${WPINFO_KIT_PACKAGE_TEXTS} party ${WPINFO_KIT_PACK_FILE}
                          ${WPINFO_PACK_MODULE} ${WPINFO_INSTALLED} ${WPINFO_NAME}
                          ${PROJECT_VERSION} ${WPINFO_SOURCE_ROOT}/package/copyright.in
                  COMMAND_ERROR_IS_FATAL ANY)
  include(${WPINFO_INSTALLED}/package.cmake)
endif()

# The newest release's date in the changelog (a party's: its pack's) dates the manual page
# and every file of the package (its midnight in UTC, as the package's changelog has it).
if(WPINFO_KIT_CONVERTED)
  set(WPINFO_RELEASE_DATE ${WPINFO_PACK_DATE})
else()
  file(STRINGS ${WPINFO_SOURCE_ROOT}/CHANGELOG.md WPINFO_LATEST_RELEASE REGEX "^## " LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WPINFO_SOURCE_ROOT}/CHANGELOG.md)
  string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+$" WPINFO_RELEASE_DATE "${WPINFO_LATEST_RELEASE}")
  if(NOT WPINFO_RELEASE_DATE)
    message(FATAL_ERROR "CHANGELOG.md: its first \"## <version> - <YYYY-MM-DD>\" has no date")
  endif()
endif()
execute_process(COMMAND date --utc --date=${WPINFO_RELEASE_DATE} +%s
                OUTPUT_VARIABLE WPINFO_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(WPINFO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${WPINFO_NAME})

if(WPINFO_KIT_PROGRAMS)
  list(GET WPINFO_KIT_PROGRAMS 0 terminal)
  list(GET WPINFO_KIT_PROGRAMS 1 window)
  install(PROGRAMS ${terminal} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${WPINFO_NAME})
  install(PROGRAMS ${window} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${WPINFO_NAME}-vga)
  # Stripped where asked, as install(TARGETS) strips its own.
  set(strip "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND ${CMAKE_STRIP} \${file} COMMAND_ERROR_IS_FATAL ANY)
      endif()")
else()
  install(TARGETS wpinfo wpinfo-vga RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(strip "")
endif()
# The compilers' version notes are of no use to the programs' users: dropped as Debian's
# dh_strip drops them.
if(CMAKE_OBJCOPY)
  install(CODE "
    foreach(program ${WPINFO_NAME} ${WPINFO_NAME}-vga)
      set(file \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program})
      ${strip}
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment \${file}
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()
configure_file(${WPINFO_SOURCE_ROOT}/package/desktop.in ${WPINFO_INSTALLED}/${WPINFO_NAME}-vga.desktop
               @ONLY)
install(FILES ${WPINFO_INSTALLED}/${WPINFO_NAME}-vga.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WPINFO_SOURCE_ROOT}/package/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${WPINFO_NAME}-vga.svg)

# A module of its own, composed afresh: build/WP_INFO.MOD keeps in its last byte the device
# chosen in the build folder, and the installed one must still ask. It is installed read-only
# and only ever read: the viewer keeps each user's device in the user's own copy.
if(WPINFO_KIT_CONVERTED)
  # A party's module as the kit converted it, and its pack file beside it, where its programs
  # look for it.
  set(WPINFO_INSTALLED_MUSIC ${WPINFO_KIT_CONVERTED}/WP_INFO.MOD)
  install(FILES ${WPINFO_KIT_PACK_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/${WPINFO_NAME})
else()
  set(WPINFO_INSTALLED_MUSIC ${WPINFO_INSTALLED}/WP_INFO.MOD)
  set(WPINFO_INSTALLED_SCORE ${WPINFO_SOURCE_ROOT}/data/music/score.txt)
  add_custom_command(
    OUTPUT ${WPINFO_INSTALLED_MUSIC}
    COMMAND compose_module ${WPINFO_INSTALLED_SCORE} ${WPINFO_INSTALLED_MUSIC}
    DEPENDS compose_module ${WPINFO_INSTALLED_SCORE}
    COMMENT "Composing the WP_INFO.MOD to install"
    VERBATIM)
  add_custom_target(wpinfo_installed_music ALL DEPENDS ${WPINFO_INSTALLED_MUSIC})
endif()
install(FILES ${WPINFO_INSTALLED_MUSIC} DESTINATION ${CMAKE_INSTALL_DATADIR}/${WPINFO_NAME}
        PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
install(FILES ${WPINFO_SOURCE_ROOT}/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${WPINFO_NAME})

# The manual page, made from package/manual.in and the reference's tables and compressed as
# Debian keeps them; the window program's name for it is a link.
set(WPINFO_MANUAL ${WPINFO_INSTALLED}/${WPINFO_NAME}.1)
if(WPINFO_KIT_CONVERTED)
  set(manual_pack ${WPINFO_KIT_PACK_FILE} ${WPINFO_PACK_MODULE})  # the party's words
  set(manual_version ${WPINFO_PACK_VERSION})
else()
  set(manual_pack "")
  set(manual_version ${PROJECT_VERSION})
endif()
add_custom_command(
  OUTPUT ${WPINFO_MANUAL}.gz
  COMMAND package_texts manual ${WPINFO_SOURCE_ROOT}/package/reference.txt
          ${WPINFO_SOURCE_ROOT}/package/manual.in ${WPINFO_MANUAL} ${WPINFO_NAME} ${manual_version}
          ${WPINFO_RELEASE_DATE} ${manual_pack}
  COMMAND gzip -9nf ${WPINFO_MANUAL}
  DEPENDS package_texts ${WPINFO_SOURCE_ROOT}/package/reference.txt ${WPINFO_SOURCE_ROOT}/package/manual.in
          ${WPINFO_SOURCE_ROOT}/CHANGELOG.md ${WPINFO_KIT_PACK_FILE}
  COMMENT "Writing the manual page"
  VERBATIM)
add_custom_target(wpinfo_installed_manual ALL DEPENDS ${WPINFO_MANUAL}.gz)
file(CREATE_LINK ${WPINFO_NAME}.1.gz ${WPINFO_INSTALLED}/${WPINFO_NAME}-vga.1.gz SYMBOLIC)
install(FILES ${WPINFO_MANUAL}.gz ${WPINFO_INSTALLED}/${WPINFO_NAME}-vga.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable copyright format, and the changelog made from
# CHANGELOG.md in Debian's format.
set(WPINFO_CHANGELOG ${WPINFO_INSTALLED}/changelog)
if(WPINFO_KIT_CONVERTED)
  add_custom_command(OUTPUT ${WPINFO_CHANGELOG}.gz
                     COMMAND gzip -9nkf ${WPINFO_CHANGELOG}
                     DEPENDS ${WPINFO_CHANGELOG} VERBATIM)
else()
  configure_file(${WPINFO_SOURCE_ROOT}/package/copyright.in ${WPINFO_INSTALLED}/copyright @ONLY)
  add_custom_command(
    OUTPUT ${WPINFO_CHANGELOG}.gz
    COMMAND package_texts changelog ${WPINFO_SOURCE_ROOT}/CHANGELOG.md ${WPINFO_CHANGELOG}
            ${WPINFO_NAME} ${WPINFO_MAINTAINER}
    COMMAND gzip -9nf ${WPINFO_CHANGELOG}
    DEPENDS package_texts ${WPINFO_SOURCE_ROOT}/CHANGELOG.md
    COMMENT "Writing the package's changelog"
    VERBATIM)
endif()
add_custom_target(wpinfo_installed_changelog ALL DEPENDS ${WPINFO_CHANGELOG}.gz)
install(FILES ${WPINFO_INSTALLED}/copyright ${WPINFO_CHANGELOG}.gz DESTINATION ${WPINFO_DOC_DIR})

# The installation tests run this cmake on this build and read the files made above.
foreach(tests wpinfo_unit_tests wpinfo_e2e_tests wpinfo_window_tests)
  if(TARGET ${tests})
    target_compile_definitions(${tests} PRIVATE WPINFO_CMAKE="${CMAKE_COMMAND}"
                               WPINFO_VERSION="${PROJECT_VERSION}")
    add_dependencies(${tests} wpinfo_installed_music wpinfo_installed_manual
                     wpinfo_installed_changelog)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME ${WPINFO_NAME})
if(WPINFO_PACK_VERSION)
  set(CPACK_PACKAGE_VERSION ${WPINFO_PACK_VERSION})
endif()
if(NOT WPINFO_KIT_CONVERTED)  # a party's are its package.cmake's
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "demo party information viewer with MOD music")
  # Lines as the package's description shows them.
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
         "A full-screen viewer of a demo party's information sheet in Polish, in an\n"
         "80x25 colour text screen, with background music from a MOD module played\n"
         "through emulations of the PC speaker, a Covox-style D/A converter and a\n"
         "Sound Blaster. ${WPINFO_NAME} runs in a terminal, ${WPINFO_NAME}-vga in a window\n"
         "that draws the VGA text mode.")
endif()
set(CPACK_PACKAGE_CONTACT ${WPINFO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WPINFO_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack dates the package's files and members by SOURCE_DATE_EPOCH in its environment, which
# cmake/cpack_date.cmake sets where the caller has not, for the same bytes from any build.
set(CPACK_WPINFO_RELEASE_EPOCH ${WPINFO_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${WPINFO_SOURCE_ROOT}/cmake/cpack_date.cmake)
# The package's folders carry the modes of cpack's staging folders, which the builder's umask
# made: set to 0755 before it packs.
set(CPACK_PRE_BUILD_SCRIPTS ${WPINFO_SOURCE_ROOT}/cmake/cpack_folder_modes.cmake)
include(CPack)
