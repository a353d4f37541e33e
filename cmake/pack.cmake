# The content kit. -DWPINFO_PACK=PACK_DIR builds every target from a party's pack
# instead of data/: kit/pack_converter checks and converts it into pack/ in the
# build folder. The browser's build cannot run that tool; it takes what a native
# build wrote, with -DWPINFO_PACK_DATA=that build's pack/ folder.
set(WPINFO_PACK "" CACHE PATH "A content pack folder to build from instead of data/")
set(WPINFO_PACK_DATA "" CACHE PATH "What pack_converter wrote for the pack, for the browser")

# pack_converter checks the name again; here it only names the programs and the package.
function(wpinfo_pack_setting pack key result)
  set(value "")
  if(EXISTS ${pack}/pack.ini)
    file(STRINGS ${pack}/pack.ini lines REGEX "^[ \t]*${key}[ \t]*=")
    if(lines)
      list(GET lines 0 line)
      string(REGEX REPLACE "^[ \t]*${key}[ \t]*=[ \t]*\"?([^\"]*)\"?[ \t]*$" "\\1" value "${line}")
    endif()
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

if(WPINFO_PACK_DATA)
  set(WPINFO_PACK_OUTPUT ${WPINFO_PACK_DATA})
  include(${WPINFO_PACK_DATA}/pack.cmake)
elseif(WPINFO_PACK)
  get_filename_component(WPINFO_PACK ${WPINFO_PACK} ABSOLUTE)
  set(WPINFO_PACK_OUTPUT ${CMAKE_BINARY_DIR}/pack)
  wpinfo_pack_setting(${WPINFO_PACK} name WPINFO_PACK_NAME)
  wpinfo_pack_setting(${WPINFO_PACK} title WPINFO_PACK_TITLE)
  wpinfo_pack_setting(${WPINFO_PACK} version WPINFO_PACK_VERSION)
  if(NOT WPINFO_PACK_NAME)
    get_filename_component(WPINFO_PACK_NAME ${WPINFO_PACK} NAME)
  endif()
  if(NOT WPINFO_PACK_TITLE)
    set(WPINFO_PACK_TITLE ${WPINFO_PACK_NAME})
  endif()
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
  target_compile_definitions(${target} PRIVATE WPINFO_PACK_HEADER="data/pack.h")
  target_link_libraries(${target} PUBLIC wpinfo_module_layout wpinfo_platform_api)
endfunction()
