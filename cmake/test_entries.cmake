# Run after a test program is built: asks it what it holds and writes one
# ctest entry per part into OUT, so that the parts run side by side and each
# is bounded on its own. The program is asked, not its source read: a part
# renamed or written otherwise is still found.
#   ROWS:      the program's --list prints its rows (the crash test: one per
#              recorded write; it fails when a write has none, and so the
#              build); each entry runs FUNCTIONS with that row.
#   otherwise: Qt Test's -functions; each entry runs one function.
#   cmake -DPROGRAM=<test> -DNAME=<entry prefix> -DOUT=<file> -DLOMVIRAXP=<lomviraxp>
#         [-DROWS=1 -DFUNCTIONS=<f1,f2>] -P test_entries.cmake
# (a window test asked at build time has no screen)
set(ENV{QT_QPA_PLATFORM} offscreen)
if(ROWS)
  execute_process(COMMAND ${PROGRAM} --list RESULT_VARIABLE result OUTPUT_VARIABLE parts ERROR_VARIABLE errors)
else()
  execute_process(COMMAND ${PROGRAM} -functions RESULT_VARIABLE result OUTPUT_VARIABLE parts ERROR_VARIABLE errors)
  string(REGEX REPLACE "\\(\\)" "" parts "${parts}")
endif()
if(NOT result EQUAL 0 OR parts STREQUAL "")
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} does not list its parts:\n${errors}")
endif()
string(REGEX REPLACE "\n$" "" parts "${parts}")
string(REPLACE "\n" ";" parts "${parts}")
string(REPLACE "," ";" FUNCTIONS "${FUNCTIONS}")
set(text "# Generated from what the test program lists; do not edit.\n")
# A part may run dozens of kills or every window in one process, and the test
# library's limit of five minutes ended the busiest on a loaded machine:
# ctest's ten minutes bound an entry instead.
foreach(part ${parts})
  set(arguments "")
  if(ROWS)
    foreach(f ${FUNCTIONS})
      string(APPEND arguments " [=[${f}:${part}]=]")
    endforeach()
  else()
    set(arguments " [=[${part}]=]")
  endif()
  string(APPEND text "add_test([=[${NAME}_${part}]=] \"${PROGRAM}\"${arguments})\n"
                     "set_tests_properties([=[${NAME}_${part}]=] PROPERTIES ENVIRONMENT "
                     "[=[QT_QPA_PLATFORM=offscreen;LOMVIRAXP_BINARY=${LOMVIRAXP};QTEST_FUNCTION_TIMEOUT=590000]=] "
                     "TIMEOUT 600)\n")
endforeach()
# written only when it changed: ctest reads it at every run
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
