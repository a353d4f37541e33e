# One step of the content kit's run (cmake/kit.cmake): cmake -DSTEP=native|web|result
# -DPACK=... -DCONVERTER=pack_converter -DSOURCE_DIR=... -DKIT_DIR=build-kit
# -DRUNNER_DIR=build-kit/tools -DNAME_FILE=... -P kit_step.cmake. Everything is made under
# KIT_DIR/work/<name>/ and moved to KIT_DIR/<name>/ only when all of it is there: a folder
# of that name is always a whole one.

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${result}")
  endif()
endfunction()

# The pack checked, and its name as the converter reads it.
function(check_and_name_pack)
  run(${CONVERTER} --check ${PACK})
  string(RANDOM LENGTH 8 suffix)
  set(names ${KIT_DIR}/work/names-${suffix})
  run(${CONVERTER} ${PACK} ${names} OUTPUT_QUIET)
  include(${names}/pack.cmake)
  file(REMOVE_RECURSE ${names})
  get_filename_component(runner ${RUNNER_DIR} NAME)
  set(kit_folders work ${runner})
  if(WPINFO_PACK_NAME IN_LIST kit_folders)
    message(FATAL_ERROR "${PACK}: a pack named ${WPINFO_PACK_NAME} would take the place of the "
                        "kit's own folder ${KIT_DIR}/${WPINFO_PACK_NAME}; set another name")
  endif()
  file(WRITE ${NAME_FILE} "${WPINFO_PACK_NAME}")
endfunction()

if(STEP STREQUAL native)
  check_and_name_pack()
endif()
file(READ ${NAME_FILE} name)
set(work ${KIT_DIR}/work/${name})
set(out ${KIT_DIR}/${name})

if(STEP STREQUAL native)
  file(GLOB earlier_packages ${work}/native/*.deb)
  file(REMOVE_RECURSE ${out} ${work}/result ${earlier_packages})  # not this pack's
  run(${CMAKE_COMMAND} --preset viewer -B ${work}/native -DWPINFO_PACK=${PACK}
      -DWPINFO_PACK_CHECKER=${CONVERTER} OUTPUT_QUIET)
  run(${CMAKE_COMMAND} --build ${work}/native)
  execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB WORKING_DIRECTORY ${work}/native
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB in ${work}/native: ${result}")
  endif()
elseif(STEP STREQUAL web)
  # The page from what the native build's pack_converter wrote, with libxmp for
  # WebAssembly built once for every pack's page.
  run(${CMAKE_COMMAND} --preset web -B ${work}/web -DBUILD_TESTING=OFF
      -DWPINFO_PACK_DATA=${work}/native/pack -DWPINFO_WEB_XMP=${RUNNER_DIR}/libxmp-lite OUTPUT_QUIET)
  run(${CMAKE_COMMAND} --build ${work}/web)
elseif(STEP STREQUAL result)
  file(REMOVE_RECURSE ${work}/result)
  file(GLOB package ${work}/native/*.deb)
  file(COPY ${work}/native/${name} ${work}/native/${name}-vga ${work}/native/pack/WP_INFO.MOD
       ${package} ${work}/web/site DESTINATION ${work}/result)
  run(${work}/native/tools/render_screen ${work}/result/first-screen.png 0 OUTPUT_QUIET)
  run(${work}/native/tools/render_screen ${work}/result/sound-dialog.png --sound-dialog
      OUTPUT_QUIET)
  # The package is named after the pack and installs its two programs, as in a staged root.
  get_filename_component(package_name ${package} NAME)
  execute_process(COMMAND dpkg-deb --field ${package} Package OUTPUT_VARIABLE field
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT field STREQUAL name)
    message(FATAL_ERROR "${package}: not named ${name}")
  endif()
  set(root ${work}/package-root)
  file(REMOVE_RECURSE ${root})
  run(dpkg-deb -x ${package} ${root})
  foreach(program ${name} ${name}-vga)
    execute_process(COMMAND test -f ${root}/usr/bin/${program} -a -x ${root}/usr/bin/${program}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${package}: its program ${program} is missing")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${root})
  file(RENAME ${work}/result ${out})
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${out})
  message("${name} is built in ${shown}/:
  ${shown}/${name} and ${shown}/${name}-vga: the terminal and the window viewer;
    started in ${shown}/ they play its WP_INFO.MOD and keep the chosen sound device in it
  ${shown}/${package_name}: the Debian package; install it with
    sudo apt install ./${shown}/${package_name}
  ${shown}/site/: the web page for any static file server, for example
    python3 -m http.server --directory ${shown}/site 8000   (then open http://localhost:8000/)
  ${shown}/first-screen.png and ${shown}/sound-dialog.png: the first screen and the sound dialog")
endif()
