# songgen on a song the checker refuses: it exits non-zero with the checker's one line and writes
# no header, and the build step that runs it fails with that line. Run as
#   cmake -DSONGGEN=... -DSONG=broken.txt -DOUT=dir -DBUILD_DIR=... -DTARGET=... -DEXPECTED=regex -P this
foreach(variable SONGGEN SONG OUT BUILD_DIR TARGET EXPECTED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "songgen_refusal_test: ${variable} is not given")
  endif()
endforeach()

# songgen itself.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SONGGEN} ${SONG} ${OUT}/tables.h RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_VARIABLE printed)
if(status EQUAL 0)
  message(FATAL_ERROR "songgen exited 0 on a refused song (it said: '${said}')")
endif()
if(NOT said MATCHES "^[^\n]*${EXPECTED}[^\n]*\n$")
  message(FATAL_ERROR "songgen's message is not the checker's one line: '${said}'")
endif()
file(GLOB left ${OUT}/*)
if(left OR printed)
  message(FATAL_ERROR "songgen left '${left}' or printed '${printed}' for a refused song")
endif()

# The build step that runs it.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE status OUTPUT_VARIABLE built ERROR_VARIABLE built)
if(status EQUAL 0)
  message(FATAL_ERROR "the build of a refused song succeeded:\n${built}")
endif()
if(NOT built MATCHES "${EXPECTED}")
  message(FATAL_ERROR "the failed build does not show the checker's line:\n${built}")
endif()
