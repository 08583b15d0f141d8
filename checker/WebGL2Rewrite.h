// The shader file as WebGL 2 takes it. The desktop's blocks are GLSL 1.30; WebGL 2 wants
// GLSL ES 3.00, which differs in its version line, wants default precisions, and has
// explicit attribute locations built in. Each block's "#version 130" line becomes
// "#version 300 es" with the precisions, and a #line after them numbers the next line as
// the desktop's compiler numbers it, so that a browser's compile errors name the same
// lines as the desktop's; the explicit-location extension line becomes an empty line.
// Nothing else changes. This is the one place that rewrites blocks for WebGL 2: the
// page runs every file through it, and the checker compiles through it in the browser.
#pragma once

#include <string>
#include <string_view>

// A line of a block's text as WebGL 2 takes it; lineInBlock is its line in the block,
// from 1, as a compiler numbers it. The result may hold newlines; it ends with none.
std::string WebGL2Line(std::string_view line, long lineInBlock);

// A block's text (lines that each end with a newline) as WebGL 2 takes it.
std::string WebGL2Block(std::string_view text);

// Writes the shader file at inPath as WebGL 2 takes it to outPath: every line of a
// block's text through WebGL2Line, every other byte as it is. The blocks are those the
// shader manager's loader reads from the file (the registry is emptied before and
// after); a file with a format error keeps it, for the program to report as on the
// desktop. False, and nothing written, when inPath cannot be read or outPath written.
bool WriteWebGL2File(const std::string& inPath, const std::string& outPath);
