# Plays the default scenario with the Linux simulator and with the Windows one under Wine and fails
# unless the timelines are the same, text and JSON. What may differ: line ends (the Windows console
# writes CR LF) and the product's path in the line that loads it.
# Run by CTest: cmake -DLINUX_AGENT=... -DWINDOWS_AGENT=... -DEMULATOR=... -P compare_timelines.cmake

function(timeline output_variable)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REGEX REPLACE "loading \\\\?\"[^\"]*\\\\?\"" "loading <the product>" out "${out}")
  set(${output_variable} "${out}" PARENT_SCOPE)
endfunction()

foreach(format text json)
  set(arguments)
  if(format STREQUAL "json")
    set(arguments --json)
  endif()
  timeline(linux ${LINUX_AGENT} ${arguments})
  timeline(windows ${EMULATOR} ${WINDOWS_AGENT} ${arguments})
  if(NOT linux STREQUAL windows)
    message(FATAL_ERROR "the ${format} timelines differ\n--- Linux\n${linux}\n--- Windows\n${windows}")
  endif()
  string(REGEX MATCHALL "\n" lines "${linux}")
  list(LENGTH lines count)
  message(STATUS "${format}: ${count} lines, the same on both")
endforeach()
