# cmake -DPACKAGE=name -DTARGET=folder -P debian_source.cmake: `apt-get source PACKAGE`
# (unpacked, with Debian's patches) into TARGET, through a private apt configuration whose
# source entries are made from the machine's own package entries: the system's apt files
# stay as they are.
if(EXISTS ${TARGET}/debian/changelog)
  return()
endif()
string(RANDOM LENGTH 8 suffix)
set(apt_dir ${TARGET}.apt-${suffix})
file(MAKE_DIRECTORY ${apt_dir}/parts ${apt_dir}/lists/partial ${apt_dir}/cache/archives/partial
     ${apt_dir}/source)

file(GLOB deb822_files /etc/apt/sources.list.d/*.sources)
foreach(file IN LISTS deb822_files)
  file(READ ${file} entries)
  string(REGEX REPLACE "(^|\n)Types:[^\n]*" "\\1Types: deb-src" entries "${entries}")
  get_filename_component(name ${file} NAME)
  file(WRITE ${apt_dir}/parts/${name} "${entries}")
endforeach()
file(GLOB list_files /etc/apt/sources.list /etc/apt/sources.list.d/*.list)
set(source_lines "")
foreach(file IN LISTS list_files)
  file(STRINGS ${file} lines REGEX "^[ \t]*deb(-src)?[ \t]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*deb(-src)?[ \t]+" "deb-src " line "${line}")
    string(APPEND source_lines "${line}\n")
  endforeach()
endforeach()
file(WRITE ${apt_dir}/parts/machine.list "${source_lines}")

set(apt_options -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=${apt_dir}/parts
    -o Dir::State::Lists=${apt_dir}/lists -o Dir::Cache=${apt_dir}/cache -o Debug::NoLocking=1)
execute_process(COMMAND apt-get ${apt_options} update OUTPUT_QUIET RESULT_VARIABLE result)
if(result EQUAL 0)
  execute_process(COMMAND apt-get ${apt_options} source ${PACKAGE} WORKING_DIRECTORY
                          ${apt_dir}/source OUTPUT_QUIET RESULT_VARIABLE result)
endif()
file(GLOB unpacked LIST_DIRECTORIES true ${apt_dir}/source/${PACKAGE}-*)
list(FILTER unpacked EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
if(NOT result EQUAL 0 OR NOT unpacked)
  file(REMOVE_RECURSE ${apt_dir})
  message(FATAL_ERROR "apt-get source ${PACKAGE} failed: the machine's package entries must "
                      "reach a Debian archive with source packages, and dpkg-dev must be installed")
endif()
file(REMOVE_RECURSE ${TARGET})
list(GET unpacked 0 unpacked)
file(RENAME ${unpacked} ${TARGET})
file(REMOVE_RECURSE ${apt_dir})
