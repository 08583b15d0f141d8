# Runs skitterdrift-check on a shader file, as a person would, and fails unless it ends
# as expected: with exit code 0 and not a byte of output for a sound file; with exit
# code 1, nothing on standard output and one error line at the broken line for a file
# broken on purpose. For a build whose programs run under an emulator, which the
# commands name first.
#   cmake "-DCHECKER=[emulator...;]skitterdrift-check" -DFILE=shader-file -P CheckerRun.cmake
#   cmake ... "-DTYPO_FILES=[emulator...;]write_typo_files" -DBLOCK=name -DWORK=folder -P CheckerRun.cmake
# With TYPO_FILES the file checked is the copy of FILE that write_typo_files writes into
# WORK with a typo in the block BLOCK; the one error must name that copy and the line
# that holds the typo.
if(NOT CHECKER OR NOT FILE)
  message(FATAL_ERROR "usage: cmake \"-DCHECKER=[emulator...;]skitterdrift-check\" -DFILE=shader-file "
                      "[\"-DTYPO_FILES=[emulator...;]write_typo_files\" -DBLOCK=name -DWORK=folder] "
                      "-P ${CMAKE_SCRIPT_MODE_FILE}")
endif()

set(checked ${FILE})
set(expectedCode 0)
if(TYPO_FILES)
  file(MAKE_DIRECTORY ${WORK})
  execute_process(COMMAND ${TYPO_FILES} ${FILE} ${WORK} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "write_typo_files ${FILE} ${WORK}: exit code ${code}\n${err}")
  endif()
  set(checked ${WORK}/typo-in-${BLOCK}.glsl)
  # The line of the typo: one more than the lines before it.
  file(READ ${checked} content)
  string(FIND "${content}" "brokenOnPurpose" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${checked} holds no typo")
  endif()
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines brokenLine)
  math(EXPR brokenLine "${brokenLine} + 1")
  set(expectedCode 1)
endif()

execute_process(COMMAND ${CHECKER} ${checked}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
list(JOIN CHECKER " " command)
message("${command} ${checked}: exit code ${code}\n--- standard output ---\n${out}--- standard error ---\n${err}---")
if(NOT code STREQUAL expectedCode)
  message(FATAL_ERROR "exit code ${code}, not ${expectedCode}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "it printed on standard output")
endif()
if(TYPO_FILES)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" checkedPattern "${checked}")
  if(NOT err MATCHES "^${checkedPattern}:${brokenLine}(:[0-9]+)?: error: [^\n]*\n$")
    message(FATAL_ERROR "standard error is not one error at line ${brokenLine} of ${checked}")
  endif()
elseif(NOT err STREQUAL "")
  message(FATAL_ERROR "it printed on standard error")
endif()
