# A party's outputs put together from the kit's generic build (cmake/kit.cmake), with no
# compiler: cmake -DPACK=... -DSOURCE_DIR=... -DKIT_DIR=build-kit -DRUNNER_DIR=build-kit/tools
# -DCONVERTER=... -DTERMINAL_PROGRAM=... -DWINDOW_PROGRAM=... -DRENDER_SCREEN=...
# -DPACKAGE_TEXTS=... -DSITE=<the generic page's site/> -DPAGE_FACTS=<its page_facts.js>
# -DVERSION=<the programs'> -DGENERATOR=... -DSTRIP=... -DOBJCOPY=... -DMAINTAINER=...
# -DNODE=... -P kit_step.cmake.
# Everything is made under KIT_DIR/work/<name>/ and moved to KIT_DIR/<name>/ only when all
# of it is there: a folder of that name is always a whole one.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/kit_script.cmake)

# The pack checked and converted once, into a folder of its own until its name is known.
convert_pack(converting converting "")
set(name ${WPINFO_PACK_NAME})
get_filename_component(runner ${RUNNER_DIR} NAME)
if(name STREQUAL work OR name STREQUAL runner)
  file(REMOVE_RECURSE ${converting})
  message(FATAL_ERROR "${PACK}: a pack named ${name} would take the place of the "
                      "kit's own folder ${KIT_DIR}/${name}; set another name")
endif()
set(work ${KIT_DIR}/work/${name})
set(converted ${work}/converted)
set(result ${work}/result)
set(out ${KIT_DIR}/${name})
file(REMOVE_RECURSE ${out} ${converted} ${result})  # not this pack's
file(MAKE_DIRECTORY ${work})
file(RENAME ${converting} ${converted})
set(pack_file ${converted}/${name}.wpk)

# The generic programs under the party's names, with its module and its pack file beside them.
file(MAKE_DIRECTORY ${result})
file(COPY_FILE ${TERMINAL_PROGRAM} ${result}/${name})
file(COPY_FILE ${WINDOW_PROGRAM} ${result}/${name}-vga)
file(COPY ${converted}/WP_INFO.MOD ${pack_file} DESTINATION ${result})

# The package, from the default package's install rules (kit/package/).
set(package_build ${work}/package)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/kit/package -B ${package_build} -G ${GENERATOR}
    -DWPINFO_KIT_CONVERTED=${converted} "-DWPINFO_KIT_PROGRAMS=${TERMINAL_PROGRAM}\;${WINDOW_PROGRAM}"
    -DWPINFO_KIT_PACKAGE_TEXTS=${PACKAGE_TEXTS} -DWPINFO_VERSION=${VERSION}
    -DWPINFO_MAINTAINER=${MAINTAINER} -DCMAKE_STRIP=${STRIP} -DCMAKE_OBJCOPY=${OBJCOPY}
    OUTPUT_QUIET)
run(${CMAKE_COMMAND} --build ${package_build} OUTPUT_QUIET)
file(GLOB earlier_packages ${package_build}/*.deb)
if(earlier_packages)
  file(REMOVE ${earlier_packages})
endif()
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB WORKING_DIRECTORY ${package_build}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack -G DEB in ${package_build}: ${failed}")
endif()
file(GLOB package ${package_build}/*.deb)
file(COPY ${package} DESTINATION ${result})
get_filename_component(package_name ${package} NAME)

# The site: the generic page's files, the party's index.html naming its pack file and its
# manifest, in the sheet's words (page_facts --party), its module and its pack file, each
# precompressed as the generic ones are.
set(site ${result}/site)
file(COPY ${SITE}/ DESTINATION ${site} PATTERN "index.html*" EXCLUDE
     PATTERN "manifest.webmanifest*" EXCLUDE)
file(COPY ${converted}/WP_INFO.MOD ${pack_file} DESTINATION ${site})
run(${NODE} ${PAGE_FACTS} --party ${SITE}/index.html ${pack_file} ${site}/index.html
    ${site}/manifest.webmanifest)
run(${NODE} ${SOURCE_DIR}/platform/web/compress_site.js ${site}/index.html
    ${site}/manifest.webmanifest ${site}/WP_INFO.MOD ${site}/${name}.wpk)

# The first screen and the sound dialog as the generic window program shows the pack.
run(${RENDER_SCREEN} --pack=${pack_file} ${result}/first-screen.png 0 OUTPUT_QUIET)
run(${RENDER_SCREEN} --pack=${pack_file} ${result}/sound-dialog.png --sound-dialog OUTPUT_QUIET)

file(RENAME ${result} ${out})
file(RELATIVE_PATH shown ${SOURCE_DIR} ${out})
message("${name} is built in ${shown}/:
  ${shown}/${name} and ${shown}/${name}-vga: the terminal and the window viewer;
    started in ${shown}/ they show its ${name}.wpk, play its WP_INFO.MOD and keep the
    chosen sound device in it
  ${shown}/${package_name}: the Debian package; install it with
    sudo apt install ./${shown}/${package_name}
  ${shown}/site/: the web page for any static file server, for example
    python3 -m http.server --directory ${shown}/site 8000   (then open http://localhost:8000/)
  ${shown}/first-screen.png and ${shown}/sound-dialog.png: the first screen and the sound dialog")
