# The content kit's run, in the generic build that the kit preset configures in
# build-kit/tools/ (cmake --preset kit -DWPINFO_KIT_PACK=PACK_DIR): the programs, the
# converter, the package's text tools and render_screen are compiled here once, and the
# generic page once in build-kit/tools/page/. Then kit_check reports every fault of the pack,
# and kit puts a party's outputs together from them into build-kit/<name>/ with no compiler
# (cmake/kit_step.cmake); kit_publish puts a changed pack into the party's sites and halls.
set(WPINFO_KIT_PACK "" CACHE PATH "The content pack that the kit's targets check and build")
if(NOT WPINFO_KIT_PACK)
  message(FATAL_ERROR "The kit needs its pack: cmake --preset kit -DWPINFO_KIT_PACK=PACK_DIR")
endif()
get_filename_component(WPINFO_KIT_PACK ${WPINFO_KIT_PACK} ABSOLUTE)
get_filename_component(kit_dir ${CMAKE_BINARY_DIR} DIRECTORY)

set(WPINFO_KIT_PUBLISH "" CACHE STRING "The kit-made sites and halls that kit_publish writes into")

add_custom_target(kit_check COMMAND pack_converter --check ${WPINFO_KIT_PACK}
                  COMMENT "Checking the pack ${WPINFO_KIT_PACK}" USES_TERMINAL VERBATIM)

find_program(WPINFO_KIT_NODE node REQUIRED)  # the site's files are precompressed under Node

# The generic page, from the web-generic preset; each run only asks its build whether anything
# changed.
include(ExternalProject)
set(kit_page ${CMAKE_BINARY_DIR}/page)
ExternalProject_Add(
  kit_generic_page
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${kit_page}
  PREFIX ${CMAKE_BINARY_DIR}/page-build
  CONFIGURE_COMMAND ${CMAKE_COMMAND} --preset web-generic -S <SOURCE_DIR> -B <BINARY_DIR>
  # Emscripten's Node.js modules as the kit preset found them, whoever starts the build.
  BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH}
                ${CMAKE_COMMAND} --build <BINARY_DIR> --target wpinfo_web_site wpinfo_web_compressed
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_CONFIGURE ON USES_TERMINAL_BUILD ON)

add_custom_target(kit
  COMMAND ${CMAKE_COMMAND} -DPACK=${WPINFO_KIT_PACK} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DKIT_DIR=${kit_dir} -DRUNNER_DIR=${CMAKE_BINARY_DIR}
          -DCONVERTER=$<TARGET_FILE:pack_converter>
          -DTERMINAL_PROGRAM=$<TARGET_FILE:wpinfo> -DWINDOW_PROGRAM=$<TARGET_FILE:wpinfo-vga>
          -DRENDER_SCREEN=$<TARGET_FILE:render_screen>
          -DPACKAGE_TEXTS=$<TARGET_FILE:package_texts> -DSITE=${kit_page}/site
          -DPAGE_FACTS=${kit_page}/platform/web/page_facts.js
          -DVERSION=${PROJECT_VERSION} -DGENERATOR=${CMAKE_GENERATOR} -DSTRIP=${CMAKE_STRIP} -DOBJCOPY=${CMAKE_OBJCOPY}
          -DMAINTAINER=${WPINFO_MAINTAINER} -DNODE=${WPINFO_KIT_NODE}
          -P ${CMAKE_SOURCE_DIR}/cmake/kit_step.cmake
  USES_TERMINAL VERBATIM)
add_dependencies(kit kit_generic_page pack_converter wpinfo wpinfo-vga render_screen
                 package_texts)

# The pack changed during the party: its new pack file (and module, where the music changed)
# into the sites and halls of WPINFO_KIT_PUBLISH, nothing compiled (cmake/kit_publish.cmake).
add_custom_target(kit_publish
  COMMAND ${CMAKE_COMMAND} -DPACK=${WPINFO_KIT_PACK} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DKIT_DIR=${kit_dir} -DCONVERTER=$<TARGET_FILE:pack_converter>
          -DPUBLISHER=$<TARGET_FILE:pack_publish> -DNODE=${WPINFO_KIT_NODE}
          "-DFOLDERS=${WPINFO_KIT_PUBLISH}" -P ${CMAKE_SOURCE_DIR}/cmake/kit_publish.cmake
  USES_TERMINAL VERBATIM)
add_dependencies(kit_publish pack_converter pack_publish)
