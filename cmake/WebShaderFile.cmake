# Writes the shader file for WebGL 2 (GLSL ES 3.00) from the desktop one (GLSL 1.30):
# each block's "#version 130" line becomes "#version 300 es" with default precisions,
# and the explicit-location extension, which GLSL ES 3.00 has built in, goes.
#   cmake -DINPUT=glsl/Skitterdrift.glsl -DOUTPUT=web/Skitterdrift.glsl -P WebShaderFile.cmake
file(READ "${INPUT}" text)
string(REGEX REPLACE "(^|\n)#version 130[ \t\r]*\n"
       "\\1#version 300 es\nprecision highp float;\nprecision highp int;\n" text "${text}")
string(REGEX REPLACE "(^|\n)#extension GL_ARB_explicit_attrib_location : require[ \t\r]*\n"
       "\\1" text "${text}")
# A block on another version would reach the browser unchanged and fail there; say so
# at build time instead.
string(REGEX REPLACE "(^|\n)#version 300 es\n" "" rest "${text}")
string(REGEX MATCH "(^|\n)#version [^\n]*" other "${rest}")
if(other)
  string(STRIP "${other}" other)
  message(FATAL_ERROR "${INPUT}: a block says \"${other}\"; the web build rewrites only \"#version 130\"")
endif()
file(WRITE "${OUTPUT}" "${text}")
