# The Debian package as a packager checks it: made by CPack from this build into a folder of
# its own, then `lintian --pedantic`, which must find no error, no warning and no hardening
# flag missing (its other info tags are printed for the reader). Skipped (exit 77) where lintian is not installed.
include(${CMAKE_CURRENT_LIST_DIR}/lintian_check.cmake)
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
include(${CMAKE_CURRENT_LIST_DIR}/lintian_check.cmake)
lintian_passes("${packages}")
