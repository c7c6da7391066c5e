# The Windows build's stand-in for CMake's GoogleTest module, found first on the module path:
# each test program becomes one ctest test, run whole under Wine, since starting Wine once per
# test case would cost about a second each. The properties given apply to that one test.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")  # keeps a list value ("cpu;threads") whole
  add_test(NAME ${target} COMMAND ${target})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

function(gtest_add_tests)
  cmake_parse_arguments(arg "" "TARGET;TEST_LIST" "" ${ARGN})
  add_test(NAME ${arg_TARGET} COMMAND ${arg_TARGET})
  if(arg_TEST_LIST)
    set(${arg_TEST_LIST} ${arg_TARGET} PARENT_SCOPE)
  endif()
endfunction()
