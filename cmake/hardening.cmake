# Debian's hardening flags, as dpkg-buildflags gives them with every feature on: the
# stack protector, fortified functions, format checks, read-only relocations bound at
# start (relro, bindnow) and position-independent executables. The optimisation and
# debugging flags stay the build type's. Debian's file prefix map is made for the folder
# it runs in; the one here is the source folder's, so that the programs (their build ids
# too) do not depend on where the sources are.
find_program(WPINFO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT WPINFO_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian package dpkg-dev) not found: built without "
                  "Debian's hardening flags")
  return()
endif()

function(wpinfo_debian_flags variable into)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${WPINFO_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$|^-ffile-prefix-map=")
  set(${into} ${flags} PARENT_SCOPE)
endfunction()

wpinfo_debian_flags(CPPFLAGS preprocessor_flags)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(FILTER preprocessor_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")  # needs an optimised build
endif()
wpinfo_debian_flags(CXXFLAGS compiler_flags)
list(APPEND compiler_flags -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
wpinfo_debian_flags(LDFLAGS linker_flags)
add_compile_options(${preprocessor_flags} ${compiler_flags})
add_link_options(${linker_flags})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
