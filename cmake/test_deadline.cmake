# The suite's one deadline for what a test waits for (60 s, as in
# tests/support/test_deadline.h), scaled by VELORA_TEST_DEADLINE_SCALE as the
# tests scale their waits.

# velora_test_deadline_seconds(OUT SCALE): the deadline in whole seconds,
# rounded up, for SCALE written as a decimal number ("2", "1.5"), read to its
# thousandths; anything else, or a scale of zero, leaves it at 60.
function(velora_test_deadline_seconds out scale)
  set(seconds 60)
  if(NOT scale MATCHES "^\\.?$" AND scale MATCHES "^0*([0-9]*)\\.?([0-9]*)$")
    set(whole "0${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_2}000" 0 3 thousandths)
    # A scale of a million already makes a deadline of almost two years.
    string(LENGTH "${whole}" digits)
    if(digits GREATER 7)
      set(whole 999999)
    endif()
    math(EXPR milli "${whole} * 1000 + ${thousandths}")
    if(milli GREATER 0)
      math(EXPR seconds "(60 * ${milli} + 999) / 1000")
    endif()
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
