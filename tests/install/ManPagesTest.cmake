# Renders each manual page as man would at 80 columns and fails on any
# warning.   cmake -DPAGES="a.1;b.1" -P ManPagesTest.cmake
cmake_minimum_required(VERSION 3.25)
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (scripts/install-deps.sh installs man-db)")
endif()
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} -l --warnings ${page}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "NAME")
    message(FATAL_ERROR "${page}: status ${result}\n${warnings}")
  endif()
endforeach()
