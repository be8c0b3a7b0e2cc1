# The closing table of fuzz-targets over a build of two fake targets, one of
# whose logs holds raw input bytes as libFuzzer prints them: each row shows
# its target's figures.
#   cmake -DSCRIPT=<tools/fuzz-targets> -DWORK=<scratch folder> -P fuzz_targets_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
set(line "#146993\\tDONE   cov: 1754 ft: 8211 corp: 543/64Kb lim: 4096 exec/s: 2449 rss: 71Mb\\n")
file(WRITE "${WORK}/bin/raw_bytes_fuzz"
  "#!/bin/sh\nprintf '#2\\tINITED cov: 12 ft: 13 corp: 1/1b\\n\\000\\377\\001 input\\n${line}'\n")
file(WRITE "${WORK}/bin/text_fuzz" "#!/bin/sh\nprintf '${line}'\n")
file(CHMOD "${WORK}/bin/raw_bytes_fuzz" "${WORK}/bin/text_fuzz"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND bash "${SCRIPT}" "${WORK}" 1 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz-targets failed:\n${output}")
endif()
foreach(name raw_bytes text)
  if(NOT output MATCHES "\n${name} +1754 +8211 +543 +ok\n")
    message(FATAL_ERROR "the table lacks ${name}'s figures:\n${output}")
  endif()
endforeach()
