# cmake -DPROGRAM=<gui test program> -P check_no_display.cmake
# Runs a GUI test program without a display: it must fail with a clear message
# and report no skipped tests.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ASAN_OPTIONS=detect_leaks=0 ${PROGRAM}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the GUI test program passed without a display:\n${all}")
endif()
if(all MATCHES "SKIPPED")
  message(FATAL_ERROR "the GUI test program reported skipped tests:\n${all}")
endif()
if(NOT all MATCHES "cannot open the display")
  message(FATAL_ERROR "no clear message about the display:\n${all}")
endif()
if(all MATCHES "runtime error|AddressSanitizer")
  message(FATAL_ERROR "the GUI test program crashed instead of ending:\n${all}")
endif()
message(STATUS "fails as it should: exit ${rc}")
