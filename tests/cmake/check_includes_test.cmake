# The include checker run over a small tree that breaks each rule once and
# keeps it once: it must fail and name exactly the broken includes.
#   cmake -DCHECKER=<check_includes.cmake> -DFIXTURE=<tree> -P check_includes_test.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECKER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the checker passed a tree that breaks the rules:\n${output}")
endif()

string(REGEX MATCHALL "-- [^\n]+: includes [^\n]+" found "${output}")
list(SORT found)
set(expected
  "-- application/shell/startup.cpp: includes platform/ce/windows/internal/window_table.h: only platform/ce/windows/ may include its internal/ headers"
  "-- foundation/log/log.cpp: includes application/app/application.h: foundation/ may not include application/"
  "-- foundation/log/log.cpp: includes platform/ce/windows/internal/window_table.h: only platform/ce/windows/ may include its internal/ headers"
  "-- platform/nuvex/engine.cpp: includes foundation/log/log.h: platform/ may not include foundation/"
  "-- services/common/store.h: includes application/shell/startup.h: services/ may not include application/"
  "-- swig/runtime/module.cpp: includes services/common/lifetime.h: swig/ may not include services/")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "the checker named other includes than the broken ones:\n${found}")
endif()
