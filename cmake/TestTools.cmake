# The tests need tools and libraries that the program does not: GoogleTest, libpng,
# Xlib and XTEST, Xvfb, apitrace, reuse, glslang... A build that lacks one still
# configures and builds the program, and leaves out the tests that need it; the test
# missing.TOOL stands in for them and says what was left out and what brings it back.
# A plain ctest reports that test as skipped. The test presets, which the test command
# runs, set SKITTERDRIFT_EVERY_TEST, and there it fails: no run of the test command is
# green without every test.
#   tests_left_out(TOOL PACKAGE WHAT) TOOL is the missing tool or library, PACKAGE the
#                                     Debian package that has it, WHAT the tests left out
function(tests_left_out tool package what)
  set(reason "${what}: left out, as this build found no ${tool} (Debian package ${package}; scripts/install-deps test installs it)")
  message(STATUS "Tests ${reason}")
  add_test(NAME missing.${tool}
           COMMAND ${CMAKE_COMMAND} "-DREASON=${reason}" -P ${PROJECT_SOURCE_DIR}/cmake/LeftOutTests.cmake)
  set_tests_properties(missing.${tool} PROPERTIES SKIP_REGULAR_EXPRESSION "^Skipped: ")
endfunction()

# The tests that drive a display run each in a private virtual X display.
find_program(XVFB Xvfb)
if(NOT XVFB AND UNIX AND NOT APPLE)
  tests_left_out(Xvfb xvfb "The tests in a virtual X display: gl.*, e2e.*, soak.*, scripts.* and benchmarks.*")
endif()
