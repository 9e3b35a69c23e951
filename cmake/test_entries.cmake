# Run after a test program is built: asks it what it holds and writes one
# ctest entry per part into OUT, so that the parts run side by side and each
# is bounded on its own. The program is asked, not its source read: a part
# renamed or written otherwise is still found.
#   ROWS:      the program's --list prints its rows (the crash test: one per
#              recorded write; it fails when a write has none, and so the
#              build); one entry per function of FUNCTIONS and row, named
#              after both as a split function's rows are.
#   otherwise: Qt Test's -functions; each entry runs one function, and
#              each function of SPLIT one entry per data row of it (from
#              Qt Test's -datatags: the rows of a long table side by side).
#   FIXTURE:   the function that makes a fixture of years of data and
#              keeps its program folder as FOLDER: the build runs it, no
#              entry does; the entries of the functions of USERS start on a
#              copy of that folder (testsupport.h).
#   cmake -DPROGRAM=<test> -DNAME=<entry prefix> -DOUT=<file> -DLOMVIRAXP=<lomviraxp>
#         [-DROWS=1 -DFUNCTIONS=<f1,f2>] [-DSPLIT=<f1,f2>]
#         [-DFIXTURE=<f> -DFOLDER=<folder> -DUSERS=<f1,f2>] -P test_entries.cmake
# (a window test asked at build time has no screen)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
set(ENV{QT_QPA_PLATFORM} offscreen)
# What the program lists with option, one item a line, into var; the build
# fails (and no stale list stays) when it cannot tell.
function(program_lists var option what)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR out STREQUAL "")
    file(REMOVE ${OUT})
    message(FATAL_ERROR "${PROGRAM} does not list its ${what}:\n${errors}")
  endif()
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE ";" "\\;" out "${out}")
  string(REPLACE "\n" ";" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()
if(ROWS)
  program_lists(parts --list parts)
else()
  program_lists(parts -functions parts)
  string(REGEX REPLACE "\\(\\)" "" parts "${parts}")
endif()
string(REPLACE "," ";" FUNCTIONS "${FUNCTIONS}")
string(REPLACE "," ";" SPLIT "${SPLIT}")
string(REPLACE "," ";" USERS "${USERS}")
# "<class> <function> <row>" per data row
set(tags "")
if(SPLIT)
  program_lists(tags -datatags rows)
endif()
set(text "# Generated from what the test program lists; do not edit.\n")
# A part may run dozens of kills or every window in one process, and the test
# library's limit of five minutes ended the busiest on a loaded machine:
# ctest's ten minutes bound an entry instead.
set(environment "QT_QPA_PLATFORM=offscreen;LOMVIRAXP_BINARY=${LOMVIRAXP};QTEST_FUNCTION_TIMEOUT=590000")
# entries: name, arguments and function (- for none), by turns
set(entries "")
foreach(part ${parts})
  if(ROWS)
    foreach(f ${FUNCTIONS})
      list(APPEND entries "${f}_${part}" " [=[${f}:${part}]=]" "-")
    endforeach()
  elseif(part IN_LIST SPLIT)
    set(found FALSE)
    foreach(line ${tags})
      if(line MATCHES "^[^ ]+ ${part} (.+)$")
        set(row "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "[ /]" "_" entry "${part}_${row}")
        list(APPEND entries "${entry}" " [=[${part}:${row}]=]" "${part}")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      file(REMOVE ${OUT})
      message(FATAL_ERROR "${PROGRAM} lists no rows of ${part}")
    endif()
  elseif(NOT part STREQUAL FIXTURE)
    list(APPEND entries "${part}" " [=[${part}]=]" "${part}")
  endif()
endforeach()
list(LENGTH entries count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET entries ${i} entry)
  list(GET entries ${j} arguments)
  list(GET entries ${k} function)
  set(env "${environment}")
  if(FIXTURE AND function IN_LIST USERS)
    string(APPEND env ";LOM_TEST_FOLDER=${FOLDER}")
  endif()
  string(APPEND text "add_test([=[${NAME}_${entry}]=] \"${PROGRAM}\"${arguments})\n"
                     "set_tests_properties([=[${NAME}_${entry}]=] PROPERTIES ENVIRONMENT "
                     "[=[${env}]=] TIMEOUT 600)\n")
endforeach()
# written only when it changed: ctest reads it at every run
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
