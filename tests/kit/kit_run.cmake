# The kit's whole run as an organiser starts it, in a kit folder of the build's own:
# cmake -DSOURCE_DIR=... -DKIT_DIR=... -DPYTHON=... -P kit_run.cmake. The generic programs and
# page are built once; the second pack and another party made by tools/make_second_pack.py
# are then put together from them: the same programs and .wasm, byte for byte, under each
# party's names, and a package named and versioned after the party that lintian passes.
include(${CMAKE_CURRENT_LIST_DIR}/../lintian_check.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/kit_script.cmake)

function(kit pack)
  run(${CMAKE_COMMAND} --preset kit -S ${SOURCE_DIR} -B ${KIT_DIR}/tools
      -DWPINFO_KIT_PACK=${pack} OUTPUT_QUIET)
  run(${CMAKE_COMMAND} --build ${KIT_DIR}/tools --target kit)
endfunction()

function(expect_same first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${first} and ${second} differ")
  endif()
endfunction()

set(other ${KIT_DIR}/other-pack)
file(REMOVE_RECURSE ${other})
run(${PYTHON} tools/make_second_pack.py --lines 2000 ${other} OUTPUT_QUIET)
kit(${SOURCE_DIR}/tests/second_pack)
kit(${other})
set(first ${KIT_DIR}/pixelsommer)
set(second ${KIT_DIR}/pixelsommer-long)
expect_same(${first}/pixelsommer ${second}/pixelsommer-long)
expect_same(${first}/pixelsommer-vga ${second}/pixelsommer-long-vga)
expect_same(${first}/site/wpinfo-web.wasm ${second}/site/wpinfo-web.wasm)
expect_same(${first}/pixelsommer.wpk ${first}/site/pixelsommer.wpk)
foreach(file index.html WP_INFO.MOD pixelsommer.wpk wpinfo-web.wasm)
  foreach(kind gz br)
    if(NOT EXISTS ${first}/site/${file}.${kind})
      message(FATAL_ERROR "the site has no ${file}.${kind}")
    endif()
  endforeach()
endforeach()
file(STRINGS ${first}/site/index.html title REGEX "<title>")
if(NOT title MATCHES "<title>Pixelsommer 2027")
  message(FATAL_ERROR "the page's title is not the party's: ${title}")
endif()

# The package: the party's name and version, its programs and its pack file where they look.
set(package ${first}/pixelsommer_2027.1_amd64.deb)
execute_process(COMMAND dpkg-deb --field ${package} Package Version OUTPUT_VARIABLE fields
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT fields MATCHES "Package: pixelsommer\nVersion: 2027.1")
  message(FATAL_ERROR "${package}: ${fields}")
endif()
execute_process(COMMAND dpkg-deb --contents ${package} OUTPUT_VARIABLE contents
                COMMAND_ERROR_IS_FATAL ANY)
foreach(path usr/bin/pixelsommer usr/bin/pixelsommer-vga usr/share/pixelsommer/pixelsommer.wpk
        usr/share/pixelsommer/WP_INFO.MOD usr/share/man/man1/pixelsommer.1.gz)
  if(NOT contents MATCHES " \\./${path}\n")
    message(FATAL_ERROR "${package} does not install /${path}:\n${contents}")
  endif()
endforeach()

# The package in the party's words: its control fields, copyright, changelog and manual say
# what its pack.ini says, in English around them.
execute_process(COMMAND dpkg-deb --field ${package} Description Maintainer OUTPUT_VARIABLE fields
                COMMAND_ERROR_IS_FATAL ANY)
foreach(expected "Description: Alles über den Pixelsommer 2027, die Demoparty am Hafen\n"
                 " pixelsommer runs in a terminal" "Maintainer: Pixelgruppe Hafenkinder <orga@")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1 OR fields MATCHES "Polish|MOD module")
    message(FATAL_ERROR "${package}: no \"${expected}\" or the default's words in:\n${fields}")
  endif()
endforeach()
set(unpacked ${KIT_DIR}/pixelsommer-unpacked)
file(REMOVE_RECURSE ${unpacked})
run(dpkg-deb --extract ${package} ${unpacked})
set(doc ${unpacked}/usr/share/doc/pixelsommer)
file(READ ${doc}/copyright copyright)
foreach(stanza "Files: usr/share/pixelsommer/pixelsommer.wpk\nCopyright: 2027 Pixelgruppe Hafenkinder\nLicense: CC-BY-4.0 and CC-BY-SA-4.0\n"
               "Files: info.txt\nCopyright: 2027 Pixelgruppe Hafenkinder\nLicense: CC-BY-4.0\n"
               "Files: banner.txt banner.ans\nCopyright: 2027 Pixelgruppe Hafenkinder\nLicense: CC-BY-SA-4.0\n"
               "WP_INFO.MOD\nCopyright: 2027 Pixelgruppe Hafenkinder\nLicense: CC0-1.0\n"
               "Files: *\nCopyright: 2026 Tiska / Velto Design\nLicense: Expat\n")
  string(FIND "${copyright}" "${stanza}" at)
  if(at EQUAL -1 OR copyright MATCHES "Kelbo")
    message(FATAL_ERROR "${doc}/copyright lacks \"${stanza}\":\n${copyright}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${doc}/changelog.gz OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog MATCHES "^pixelsommer \\(2027\\.1\\) unstable; urgency=medium\n.*\n -- Pixelgruppe Hafenkinder <orga@pixelsommer\\.example>  Thu, 01 Jul 2027 ")
  message(FATAL_ERROR "the changelog's top entry is not the pack's:\n${changelog}")
endif()
execute_process(COMMAND env MANWIDTH=2000 man -l ${unpacked}/usr/share/man/man1/pixelsommer.1.gz
                OUTPUT_VARIABLE manual COMMAND_ERROR_IS_FATAL ANY)
foreach(expected "pixelsommer, pixelsommer-vga - Alles über den Pixelsommer 2027"
                 "Pixelsommer 2027 – Infos, 1234 lines in German" "from the XM module"
                 "the text in code page 437" "(0.25 when not given)"
                 "(the Covox on LPT1 when not given)" "pixelsommer 2027.1")
  string(FIND "${manual}" "${expected}" at)
  if(at EQUAL -1 OR manual MATCHES "Mazovia|Polish")
    message(FATAL_ERROR "the manual lacks \"${expected}\" or has the default's words:\n${manual}")
  endif()
endforeach()
lintian_passes(${package})
