# The content kit. -DWPINFO_PACK=PACK_DIR builds every target from a party's pack
# instead of data/: kit/pack_converter checks and converts it into pack/ in the
# build folder. The browser's build cannot run that tool; it takes what a native
# build wrote, with -DWPINFO_PACK_DATA=that build's pack/ folder.
set(WPINFO_PACK "" CACHE PATH "A content pack folder to build from instead of data/")
set(WPINFO_PACK_DATA "" CACHE PATH "What pack_converter wrote for the pack, for the browser")

set(WPINFO_PACK_CHECKER "" CACHE FILEPATH
    "A built pack_converter for the pack's names at configure time (empty: built in pack-converter/)")

# The programs and the package are named at configure time, as the converter reads the
# pack: pack.ini has one reader. Without a converter given, one is built first.
function(wpinfo_pack_converter result)
  if(WPINFO_PACK_CHECKER)
    set(${result} ${WPINFO_PACK_CHECKER} PARENT_SCOPE)
    return()
  endif()
  set(tools ${CMAKE_BINARY_DIR}/pack-converter)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${tools} -G ${CMAKE_GENERATOR}
                          -DBUILD_TESTING=OFF RESULT_VARIABLE failed OUTPUT_QUIET)
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${tools} --target pack_converter
                    RESULT_VARIABLE failed OUTPUT_QUIET)
  endif()
  if(failed)
    message(FATAL_ERROR "The content kit's pack_converter cannot be built in ${tools}")
  endif()
  set(${result} ${tools}/kit/pack_converter PARENT_SCOPE)
endfunction()

if(WPINFO_PACK_DATA)
  set(WPINFO_PACK_OUTPUT ${WPINFO_PACK_DATA})
  include(${WPINFO_PACK_DATA}/pack.cmake)
elseif(WPINFO_PACK)
  get_filename_component(WPINFO_PACK ${WPINFO_PACK} ABSOLUTE)
  set(WPINFO_PACK_OUTPUT ${CMAKE_BINARY_DIR}/pack)
  wpinfo_pack_converter(converter)
  execute_process(COMMAND ${converter} ${WPINFO_PACK} ${WPINFO_PACK_OUTPUT}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "The pack ${WPINFO_PACK} has faults (above)")
  endif()
  include(${WPINFO_PACK_OUTPUT}/pack.cmake)
  # A name set anew is taken at once.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WPINFO_PACK}/pack.ini)
endif()
if(WPINFO_PACK_NAME)
  set(WPINFO_NAME ${WPINFO_PACK_NAME})
endif()

# PACK_DIR checked and converted into OUTPUT_DIR (data/pack.h, WP_INFO.MOD, pack.cmake)
# whenever one of its files changes.
function(wpinfo_convert_pack pack output)
  file(GLOB pack_files CONFIGURE_DEPENDS ${pack}/*)
  add_custom_command(
    OUTPUT ${output}/data/pack.h ${output}/WP_INFO.MOD ${output}/pack.cmake
    COMMAND pack_converter ${pack} ${output}
    DEPENDS pack_converter ${pack_files}
    COMMENT "Checking and converting the pack ${pack}"
    VERBATIM)
endfunction()

# A pack's blocks as a library of KIND (STATIC: the build's own data library; OBJECT:
# linked before wpinfo_data, they stand in for the default pack's).
function(wpinfo_pack_blocks target kind output)
  add_library(${target} ${kind} ${CMAKE_SOURCE_DIR}/data/blocks.cpp ${output}/data/pack.h)
  target_include_directories(${target} PRIVATE ${output})
  wpinfo_include_root(${target} PUBLIC data data)
  target_compile_definitions(${target} PRIVATE WPINFO_PACK_HEADER="data/pack.h"
                                             WPINFO_NAME="${WPINFO_NAME}")
  target_link_libraries(${target} PUBLIC wpinfo_module_layout wpinfo_platform_api)
endfunction()

# The blocks of a build without a pack of its own: data::BuiltInSheet() is nullptr.
function(wpinfo_packless_blocks target kind)
  add_library(${target} ${kind} ${CMAKE_SOURCE_DIR}/data/blocks.cpp)
  wpinfo_include_root(${target} PUBLIC data data)
  target_link_libraries(${target} PUBLIC wpinfo_module_layout wpinfo_platform_api)
endfunction()
