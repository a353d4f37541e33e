# A pack changed during the party, published into folders that the kit made (sites and
# halls): cmake -DPACK=... -DKIT_DIR=build-kit -DCONVERTER=... -DPUBLISHER=... -DNODE=...
# -DSOURCE_DIR=... "-DFOLDERS=<folder>;..." -P kit_publish.cmake. The pack is checked and
# converted under KIT_DIR/work/, its pack file and module precompressed there, and
# pack_publish puts into each folder only what changed.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/kit_script.cmake)
convert_pack(publishing converting ": nothing is published")
execute_process(COMMAND ${NODE} ${SOURCE_DIR}/platform/web/compress_site.js
                        ${converting}/${WPINFO_PACK_NAME}.wpk ${converting}/WP_INFO.MOD
                RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${PUBLISHER} ${converting} ${WPINFO_PACK_NAME} ${FOLDERS}
                  RESULT_VARIABLE failed)
endif()
file(REMOVE_RECURSE ${converting})
if(failed)
  message(FATAL_ERROR "The pack ${PACK} is not published everywhere (above)")
endif()
