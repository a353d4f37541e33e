# The package is the same bytes whoever builds it where: two copies of the sources, in
# folders of different names and depths and with different file times, each built with the
# README's commands (the programs alone, no tests), must give one .deb, stamped with the
# changelog's date. On a difference, the listings, the control files and the files that
# differ are shown.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGIT=... -DJOBS=... -DCPACK=...
#         -P package_reproducible.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(first ${WORK_DIR}/a/wpinfo)
set(second ${WORK_DIR}/second-build/somewhere/else/wpinfo-copy)

# The working tree's files as a clone would have them (uncommitted changes included),
# the first copy's times set far back, the second's to now.
function(copy_sources into times)
  file(MAKE_DIRECTORY ${into})
  execute_process(
    COMMAND ${GIT} ls-files -z --cached --others --exclude-standard
    COMMAND tar --null --files-from=- --ignore-failed-read --mtime=${times} -cf -
    COMMAND tar -xf - -C ${into}
    WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
copy_sources(${first} @946684800)
string(TIMESTAMP now "@%s")
copy_sources(${second} ${now})

# cmake -S . -B build-package -DBUILD_TESTING=OFF; cmake --build build-package -j;
# cd build-package && cpack -G DEB, with cmake's own generator, no date from outside and
# the usual umask (the .deb's three members take the modes it gives them).
function(build_package source)
  set(builder sh -c "umask 022 && exec \"$@\"" sh ${CMAKE_COMMAND} -E env
             --unset=SOURCE_DATE_EPOCH --unset=CMAKE_GENERATOR)
  execute_process(
    COMMAND ${builder} ${CMAKE_COMMAND} -S . -B build-package -DBUILD_TESTING=OFF
    COMMAND_ECHO STDOUT OUTPUT_QUIET WORKING_DIRECTORY ${source} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${builder} ${CMAKE_COMMAND} --build build-package -j ${JOBS}
                  COMMAND_ECHO STDOUT OUTPUT_QUIET WORKING_DIRECTORY ${source}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${builder} ${CPACK} -G DEB COMMAND_ECHO STDOUT OUTPUT_QUIET
                  WORKING_DIRECTORY ${source}/build-package COMMAND_ERROR_IS_FATAL ANY)
endfunction()
build_package(${first})
build_package(${second})

file(GLOB first_deb ${first}/build-package/*.deb)
file(GLOB second_deb ${second}/build-package/*.deb)
if(NOT first_deb OR NOT second_deb)
  message(FATAL_ERROR "cpack made no package")
endif()

function(listing deb into)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC dpkg-deb --contents ${deb}
                  OUTPUT_FILE ${into} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
listing(${first_deb} ${WORK_DIR}/first.list)
listing(${second_deb} ${WORK_DIR}/second.list)

execute_process(COMMAND cmp ${first_deb} ${second_deb} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  execute_process(COMMAND diff -u ${WORK_DIR}/first.list ${WORK_DIR}/second.list)
  foreach(copy first second)
    execute_process(COMMAND dpkg-deb --raw-extract ${${copy}_deb} ${WORK_DIR}/${copy}.root)
  endforeach()
  execute_process(COMMAND diff -r ${WORK_DIR}/first.root ${WORK_DIR}/second.root)
  file(GLOB_RECURSE programs ${WORK_DIR}/first.root/usr/bin/*)
  foreach(program ${programs})
    string(REPLACE "/first.root/" "/second.root/" other ${program})
    foreach(file ${program} ${other})
      execute_process(COMMAND readelf --notes ${file} OUTPUT_VARIABLE notes)
      string(REGEX MATCH "Build ID: [0-9a-f]+" build_id "${notes}")
      message("${file}: ${build_id}")
    endforeach()
  endforeach()
  message(FATAL_ERROR "the two builds' packages differ:\n  ${first_deb}\n  ${second_deb}")
endif()

# Every file carries the date of the newest release in the changelog.
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md release REGEX "^## " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+$" release_date "${release}")
file(STRINGS ${WORK_DIR}/first.list entries)
foreach(entry ${entries})
  if(NOT entry MATCHES " ${release_date} 00:00 ")
    message(FATAL_ERROR "not of the changelog's date ${release_date}: ${entry}")
  endif()
endforeach()
