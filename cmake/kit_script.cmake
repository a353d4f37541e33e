# What the kit's scripts (kit_step, kit_publish and the kit's test) share, for cmake -P:
# running a step, and the pack checked and converted into a folder of its own.

# The command, in SOURCE_DIR; its failure ends the script with the command and its result.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${result}")
  endif()
endfunction()

# PACK converted by CONVERTER into a new folder KIT_DIR/work/<why>-XXXXXXXX, whose path goes
# into `folder`; its pack.cmake is read (WPINFO_PACK_NAME, ...). A pack with faults ends the
# script, its faults above, with `refusal` after the pack's name.
macro(convert_pack why folder refusal)
  string(RANDOM LENGTH 8 suffix)
  set(${folder} ${KIT_DIR}/work/${why}-${suffix})
  execute_process(COMMAND ${CONVERTER} ${PACK} ${${folder}} RESULT_VARIABLE faults)
  if(NOT faults EQUAL 0)
    file(REMOVE_RECURSE ${${folder}})
    message(FATAL_ERROR "The pack ${PACK} is not converted (above)${refusal}")
  endif()
  include(${${folder}}/pack.cmake)
endmacro()
