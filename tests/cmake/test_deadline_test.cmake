# The suite's deadline in seconds for a table of scales, and every test
# program's listing given that deadline for the scale the build was
# configured with.
#   cmake -DBUILD=<build tree> -DSCALE=<VELORA_TEST_DEADLINE_SCALE> -P test_deadline_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/test_deadline.cmake)

set(cases
  "=60" "1=60" "2=120" "1.5=90" "0.5=30" ".5=30" "3.=180" "007=420" "0.001=1" "1.009=61" "1.0009=60"
  "0=60" "0.0=60" ".=60" "abc=60" "2x=60" "-2=60" "12345678=59999940")
foreach(case ${cases})
  string(REGEX MATCH "^(.*)=([0-9]+)$" parts "${case}")
  set(scale "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  velora_test_deadline_seconds(seconds "${scale}")
  if(NOT seconds EQUAL expected)
    message(FATAL_ERROR "scale '${scale}' gave ${seconds} s, not ${expected} s")
  endif()
endforeach()

velora_test_deadline_seconds(deadline "${SCALE}")
file(GLOB_RECURSE listings "${BUILD}/tests/*_include.cmake")
set(programs 0)
foreach(listing ${listings})
  file(READ "${listing}" text)
  if(NOT text MATCHES "TEST_DISCOVERY_TIMEOUT \\[==\\[([^]]*)\\]==\\]")
    continue()
  endif()
  math(EXPR programs "${programs} + 1")
  if(NOT CMAKE_MATCH_1 STREQUAL deadline)
    message(FATAL_ERROR "${listing} lists its tests within ${CMAKE_MATCH_1} s, not the suite's ${deadline} s")
  endif()
endforeach()
if(programs EQUAL 0)
  message(FATAL_ERROR "no test program's listing under ${BUILD}/tests")
endif()
message(STATUS "${programs} test programs list their tests within ${deadline} s")
