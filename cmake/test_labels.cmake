# Labels for CTest, so that `ctest -L NAME` runs one step of CI: a test named
# Prefix.What that has none gets the prefix in lower case (Seam.X: seam).
function(wpinfo_label_tests_by_prefix)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_property(labels TEST ${test} PROPERTY LABELS)
    if(NOT labels AND test MATCHES "^([A-Za-z]+)\\.")
      string(TOLOWER ${CMAKE_MATCH_1} label)
      set_tests_properties(${test} PROPERTIES LABELS ${label})
    endif()
  endforeach()
endfunction()
