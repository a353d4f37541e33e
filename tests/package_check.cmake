# The Debian package as a packager checks it: made by CPack from this build into a folder of
# its own, then `lintian --pedantic`, which must find no error, no warning and no hardening
# flag missing (its other info tags are printed for the reader). Skipped (exit 77) where lintian is not installed.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed (Debian package lintian)")
  cmake_language(EXIT 77)
endif()
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})
# Made under a builder's private umask, whose folders must not reach the package.
execute_process(COMMAND sh -c "umask 077 && exec \"$@\"" sh
                        ${CPACK} -G DEB -B ${PACKAGE_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${PACKAGE_DIR} RESULT_VARIABLE made OUTPUT_VARIABLE made_output
                ERROR_VARIABLE made_output)
file(GLOB packages ${PACKAGE_DIR}/*.deb)
if(NOT made EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack made no package:\n${made_output}")
endif()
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
