# show_add_test: the one way a test is registered, with what it runs, its labels and whether
# the sanitizer builds build it.
#
#   show_add_test(NAME
#     SOURCES file...               a GoogleTest executable NAME from these sources (gtest_main
#                                   included): one ctest entry per test case
#     | COMMAND program args...     or a command line, run as one test
#     [LIBRARIES target...]         what the executable links
#     [PROGRAMS target...]          targets the test runs: built before it, and each one's path
#                                   given to the sources as <TARGET>_PATH (introtool:
#                                   INTROTOOL_PATH); a COMMAND names them itself
#                                   ($<TARGET_FILE:...>)
#     [DEFINITIONS NAME=value...]   more definitions for the sources
#     [LABELS label...]             cpu: also runs under ASan+UBSan; threads: also under TSan;
#                                   gl, e2e, slurm, windows, wine_e2e: what else it needs;
#                                   release: the release files of build/release
#     [ENVIRONMENT VAR=value...]
#     [TIMEOUT seconds]
#     [SKIP_RETURN_CODE code]       the exit code by which a command says it was skipped
#     [PASS_REGULAR_EXPRESSION re]  passes when its output matches, whatever the exit code
#     [RUN_SERIAL]                  runs alone, with no other test beside it
#     [ONE_ENTRY])                  one ctest entry for the whole executable
#
# Where test programs run through an emulator (the Windows build under Wine), each executable
# is one entry: starting Wine once per test case would cost about a second each.
#
# The sanitizer builds (-DSHOW_SANITIZE=...) build the target sanitize_tests, which holds the
# executables and programs of every test labelled cpu or threads, and run those labels only.
include(GoogleTest)
add_custom_target(sanitize_tests)

function(show_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONE_ENTRY;RUN_SERIAL" "TIMEOUT;SKIP_RETURN_CODE;PASS_REGULAR_EXPRESSION"
                        "SOURCES;COMMAND;LIBRARIES;PROGRAMS;DEFINITIONS;LABELS;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS OR (NOT arg_SOURCES AND NOT arg_COMMAND) OR (arg_SOURCES AND arg_COMMAND))
    message(FATAL_ERROR "show_add_test(${name}): give either SOURCES or COMMAND, and only known options")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(arg_ONE_ENTRY TRUE)
  endif()

  set(targets ${arg_PROGRAMS})
  set(discovered FALSE)
  if(arg_SOURCES)
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE show_common ${arg_LIBRARIES} GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    foreach(program ${arg_PROGRAMS})
      string(TOUPPER "${program}_PATH" define)
      target_compile_definitions(${name} PRIVATE ${define}="$<TARGET_FILE:${program}>")
      add_dependencies(${name} ${program})
    endforeach()
    list(APPEND targets ${name})
    if(arg_ONE_ENTRY)
      add_test(NAME ${name} COMMAND ${name})
    else()
      gtest_discover_tests(${name} TEST_LIST ${name}_cases)
      set(discovered TRUE)
    endif()
  else()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
  endif()

  if(arg_RUN_SERIAL)
    set(arg_RUN_SERIAL TRUE)
  else()
    unset(arg_RUN_SERIAL)
  endif()
  set(case_properties "")
  foreach(property LABELS ENVIRONMENT TIMEOUT SKIP_RETURN_CODE PASS_REGULAR_EXPRESSION RUN_SERIAL)
    if(NOT DEFINED arg_${property})
      continue()
    elseif(discovered)
      # The test cases are known only once ctest has listed them from the executable; their
      # properties come from a file that ctest includes after that list (the PROPERTIES of
      # gtest_discover_tests would split list values such as "cpu;threads").
      string(APPEND case_properties " ${property} [==[${arg_${property}}]==]")
    else()
      set_tests_properties(${name} PROPERTIES ${property} "${arg_${property}}")
    endif()
  endforeach()
  if(case_properties)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${file} "if(${name}_cases)\n  set_tests_properties(\${${name}_cases} PROPERTIES${case_properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()

  if(("cpu" IN_LIST arg_LABELS OR "threads" IN_LIST arg_LABELS) AND targets)
    add_dependencies(sanitize_tests ${targets})
  endif()
endfunction()
