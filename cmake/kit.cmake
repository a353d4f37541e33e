# The content kit's run, in the default pack's build that the kit preset configures in
# build-kit/tools/ (cmake --preset kit -DWPINFO_KIT_PACK=PACK_DIR): kit_check reports every
# fault of the pack, and kit builds a party's own viewer from it into build-kit/<name>/ in
# three steps, each a target: kit_native (the programs and the package), kit_web (the page)
# and kit (the whole output folder, checked).
set(WPINFO_KIT_PACK "" CACHE PATH "The content pack that the kit's targets check and build")
if(NOT WPINFO_KIT_PACK)
  message(FATAL_ERROR "The kit needs its pack: cmake --preset kit -DWPINFO_KIT_PACK=PACK_DIR")
endif()
get_filename_component(WPINFO_KIT_PACK ${WPINFO_KIT_PACK} ABSOLUTE)
get_filename_component(kit_dir ${CMAKE_BINARY_DIR} DIRECTORY)

add_custom_target(kit_check COMMAND pack_converter --check ${WPINFO_KIT_PACK}
                  COMMENT "Checking the pack ${WPINFO_KIT_PACK}" USES_TERMINAL VERBATIM)
function(wpinfo_kit_step target step)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -DSTEP=${step} -DPACK=${WPINFO_KIT_PACK}
            -DCONVERTER=$<TARGET_FILE:pack_converter> -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DKIT_DIR=${kit_dir} -DRUNNER_DIR=${CMAKE_BINARY_DIR}
            -DNAME_FILE=${CMAKE_BINARY_DIR}/kit_pack_name.txt
            -P ${CMAKE_SOURCE_DIR}/cmake/kit_step.cmake
    USES_TERMINAL VERBATIM)
  add_dependencies(${target} ${ARGN})
endfunction()
wpinfo_kit_step(kit_native native pack_converter)
wpinfo_kit_step(kit_web web kit_native)
wpinfo_kit_step(kit result kit_web)
