# The test missing.TOOL of a build that left tests out (TestTools.cmake): skipped with
# the reason, or failed where every test must run.
#   cmake -DREASON=TEXT -P LeftOutTests.cmake
if("$ENV{SKITTERDRIFT_EVERY_TEST}" STREQUAL "1")
  message(FATAL_ERROR "${REASON}. Every test must run here (SKITTERDRIFT_EVERY_TEST=1).")
endif()
message("Skipped: ${REASON}.")
