# Checks the include rules of the layers over every source of the tree:
#   cmake -DROOT=<tree> -P check_includes.cmake
# Arrows point down only: platform/ includes nothing above it; foundation/,
# swig/ and services/ never include the shell; a folder named internal/ is
# included only from the folder that holds it. Each broken rule is printed as
# "<file>: includes <header>: <rule>", and the script fails when there is one.
if(NOT ROOT)
  message(FATAL_ERROR "check_includes: ROOT is not set")
endif()

# A layer and the top-level folders its files must not include.
set(forbidden_platform foundation swig services operators application tools)
set(forbidden_foundation swig services operators application tools)
set(forbidden_swig services operators application tools)
set(forbidden_services operators application tools)
set(forbidden_operators application tools)

set(broken 0)
foreach(layer platform foundation swig services operators)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(source ${sources})
    file(RELATIVE_PATH file "${ROOT}" "${source}")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/.*$" "" top "${header}")
      list(FIND forbidden_${layer} "${top}" at)
      if(NOT at EQUAL -1)
        message(STATUS "${file}: includes ${header}: ${layer}/ may not include ${top}/")
        math(EXPR broken "${broken} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

# internal/ folders, in every folder of the system's code and its tools.
set(globs)
foreach(folder platform foundation swig services operators application tools bench fuzz)
  list(APPEND globs "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE sources LIST_DIRECTORIES false ${globs})
foreach(source ${sources})
  file(RELATIVE_PATH file "${ROOT}" "${source}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/internal/[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX REPLACE "/internal/.*$" "/" owner "${header}")
    string(FIND "${file}" "${owner}" at)
    if(NOT at EQUAL 0)
      message(STATUS "${file}: includes ${header}: only ${owner} may include its internal/ headers")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "check_includes: ${broken} include(s) break the layer rules")
endif()
message(STATUS "check_includes: every include keeps the layer rules")
