# Runs skitterdrift-check on a shader file, as a person would, and fails unless it ends
# as expected: with exit code 0 and not a byte of output for a sound file; with exit
# code 1, nothing on standard output and one error line at the broken line for a file
# broken on purpose.
#   cmake "-DCHECKER=[emulator...;]program" -DFILE=shader-file -P CheckerRun.cmake
#   cmake ... -DFILE=shader-file "-DTEXT=text" "-DTYPO=typo" -DWORK=folder -P CheckerRun.cmake
# With TEXT the file checked is a copy of FILE in WORK in which the first place of TEXT
# holds TYPO instead; the one error must name that copy and that line.
if(NOT CHECKER OR NOT FILE)
  message(FATAL_ERROR "usage: cmake \"-DCHECKER=[emulator...;]program\" -DFILE=shader-file "
                      "[-DTEXT=text -DTYPO=typo -DWORK=folder] -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()

set(checked ${FILE})
set(expectedCode 0)
if(TEXT)
  file(READ ${FILE} content)
  string(FIND "${content}" "${TEXT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FILE} holds no '${TEXT}' to break")
  endif()
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines brokenLine)
  math(EXPR brokenLine "${brokenLine} + 1")
  string(LENGTH "${TEXT}" length)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${content}" ${rest} -1 after)
  set(content "${before}${TYPO}${after}")
  get_filename_component(name ${FILE} NAME)
  set(checked ${WORK}/broken-${name})
  file(WRITE ${checked} "${content}")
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
if(TEXT)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" checkedPattern "${checked}")
  if(NOT err MATCHES "^${checkedPattern}:${brokenLine}(:[0-9]+)?: error: [^\n]*\n$")
    message(FATAL_ERROR "standard error is not one error at line ${brokenLine} of ${checked}")
  endif()
elseif(NOT err STREQUAL "")
  message(FATAL_ERROR "it printed on standard error")
endif()
