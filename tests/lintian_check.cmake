# lintian_passes(PACKAGES): `lintian --pedantic`, for a script that made them (package_check.cmake,
# kit/kit_run.cmake): no error, no warning and no hardening flag missing (its other info tags
# are printed for the reader). Skipped (exit 77) where lintian is not installed.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed (Debian package lintian)")
  cmake_language(EXIT 77)
endif()

function(lintian_passes packages)
  execute_process(COMMAND ${LINTIAN} --pedantic --display-info --fail-on error,warning ${packages}
                  RESULT_VARIABLE checked OUTPUT_VARIABLE tags ERROR_VARIABLE tags)
  message("${tags}")
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "lintian found an error or a warning (E: or W: above)")
  endif()
  # lintian tells of a hardening flag left out only as information: each of them counts here.
  if(tags MATCHES "hardening-no-[a-z-]+")
    message(FATAL_ERROR "built without a hardening flag: ${CMAKE_MATCH_0}")
  endif()
endfunction()
