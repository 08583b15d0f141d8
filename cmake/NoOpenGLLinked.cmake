# Fails when a program needs an OpenGL library or GLEW, by the NEEDED entries of its
# dynamic section as readelf lists them. For the programs that are built on what needs
# no OpenGL: the shader manager's registry and loader, and the application's core.
#   cmake -DREADELF=readelf "-DPROGRAMS=program;..." -P NoOpenGLLinked.cmake
if(NOT READELF OR NOT PROGRAMS)
  message(FATAL_ERROR "usage: cmake -DREADELF=readelf \"-DPROGRAMS=program;...\" -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} --dynamic ${program}
    RESULT_VARIABLE status OUTPUT_VARIABLE dynamic ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${program}: ${error}")
  endif()
  # Lines like " 0x0000000000000001 (NEEDED)  Shared library: [libGL.so.1]".
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" entries "${dynamic}")
  set(needed "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" library "${entry}")
    list(APPEND needed ${library})
  endforeach()
  # Every program needs the C library at least: none found means the listing was not read.
  if(NOT needed)
    message(FATAL_ERROR "no NEEDED entry found for ${program} in:\n${dynamic}")
  endif()
  set(opengl ${needed})
  list(FILTER opengl INCLUDE REGEX "^lib(GL|GLU|GLX|OpenGL|GLEW)[._]")
  if(opengl)
    message(FATAL_ERROR "${program} needs ${opengl}, but should need no OpenGL library; it needs: ${needed}")
  endif()
  message(STATUS "${program} needs no OpenGL library; it needs: ${needed}")
endforeach()
