# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/unity_excluded_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/test_deadline.cmake)

# What test code is compiled with, on top of the build's own flags.
set(VELORA_TEST_CODE_FLAGS -O0 $<$<NOT:$<CONFIG:Debug>>:-g1>)

# velora_folder_sources(OUT): every source of the calling folder and of its
# subfolders, except those of a subfolder that builds something of its own
# (one with a CMakeLists.txt).
function(velora_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE builds CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(build ${builds})
    get_filename_component(folder ${build} DIRECTORY)
    set(kept)
    foreach(source ${sources})
      string(FIND "${source}" "${folder}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# velora_position_independent(TARGET): code that may end up in a shared
# object. Calls between its own functions may still be inlined: nothing
# replaces them at load time (the libraries export no interface to override).
function(velora_position_independent target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
endfunction()

# The precompiled header every library of the system shares, built once with
# the flags the libraries get (library_pch.cpp is an empty file for it to
# build with). It carries no definitions, so every library may reuse it.
# Libraries are position-independent, so that a companion library (a shared
# object of its own) links them as they are rather than compiling a second
# copy; the precompiled header is made the same way, as its users must match
# it. Code that is never part of a shared object (test code) stays as the
# compiler builds executables.
file(WRITE ${CMAKE_BINARY_DIR}/library_pch.cpp "")
add_library(velora_library_pch OBJECT ${CMAKE_BINARY_DIR}/library_pch.cpp)
target_precompile_headers(velora_library_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precompiled_library.h)
velora_position_independent(velora_library_pch)

# velora_use_library_pch(TARGET): the target compiles with the libraries'
# shared precompiled header, and so as position-independent code.
function(velora_use_library_pch target)
  target_precompile_headers(${target} REUSE_FROM velora_library_pch)
  velora_position_independent(${target})
endfunction()

# velora_folder_library(NAME KIND DEPS ...): one static library from every
# source of the calling folder's tree, compiled as KIND ("library" or "test"
# code); a folder of headers only gives an interface library.
function(velora_folder_library name kind)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  velora_folder_sources(sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${VELORA_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(kind STREQUAL "test")
      velora_test_code(${name})
    else()
      velora_use_library_pch(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${VELORA_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velora_library(NAME DEPS ...): a library of the system.
function(velora_library name)
  velora_folder_library(${name} library ${ARGN})
endfunction()

# velora_headers_of(NAME IMPORTED): the headers of an imported library
# without the library, for one the program opens when it first needs it.
# Taking them from the imported target keeps the compile lines what they
# were with the library linked.
function(velora_headers_of name imported)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  get_target_property(directories ${imported} INTERFACE_INCLUDE_DIRECTORIES)
  if(directories)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${directories}")
  endif()
endfunction()

# velora_test_code(TARGET): test code is compiled without optimisation (it
# runs once; the code it tests keeps the build's own flags) and with line
# tables only (a failing test is read from its message and its backtrace; a
# Debug build gives the whole picture), with the one precompiled header of
# GoogleTest and the standard library that every test program shares.
function(velora_test_code target)
  target_compile_options(${target} PRIVATE ${VELORA_TEST_CODE_FLAGS})
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM velora_test_pch)
endfunction()

# velora_test_library(NAME DEPS ...): a library of test fixtures, built as
# test code.
function(velora_test_library name)
  velora_folder_library(${name} test ${ARGN})
endfunction()

# velora_unity_test_program(TARGET SOURCES): the program's test sources are
# compiled sixteen to a translation unit. Each test file costs little of its
# own; most of its compile time goes to the project's headers it includes,
# which a unity build parses once for the sixteen.
function(velora_unity_test_program target sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${VELORA_SOURCE_DIR} ${source})
    if(relative IN_LIST VELORA_UNITY_EXCLUDED_TESTS)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Listing a program's tests is given the suite's deadline, scaled as it is
# when the build is configured (`make test` configures it each time): on a
# busy machine, starting a freshly linked program can take longer than
# CTest's default of 5 s.
velora_test_deadline_seconds(VELORA_TEST_DEADLINE_SECONDS "$ENV{VELORA_TEST_DEADLINE_SCALE}")

# Under the thread sanitizer each test reads cmake/tsan.supp, the reports
# that are not faults of the system; options a developer sets in TSAN_OPTIONS
# are kept.
if(SANITIZE STREQUAL "thread")
  set(VELORA_TEST_ENVIRONMENT
      ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
endif()

# velora_tests(NAME LABEL label DEPS ...): one GoogleTest program from every
# source of the calling folder's tree, each test registered with CTest under
# LABEL. The target tests_<layer> (the label's first folder) builds the
# programs of a layer alone, for a run of only its tests.
function(velora_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  velora_folder_sources(sources)
  add_executable(${name} ${sources})
  string(REGEX REPLACE "/.*$" "" layer ${ARG_LABEL})
  if(NOT TARGET tests_${layer})
    add_custom_target(tests_${layer})
  endif()
  add_dependencies(tests_${layer} ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velora_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  velora_test_code(${name})
  velora_unity_test_program(${name} "${sources}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${VELORA_TEST_DEADLINE_SECONDS}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120 ${VELORA_TEST_ENVIRONMENT}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
