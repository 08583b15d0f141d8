// The lines of an OpenGL driver's compile log, read in the forms drivers write them, so
// that each problem can be put at its line of the shader file.
#pragma once

#include "Diagnostics.h"

#include <optional>
#include <string>
#include <string_view>

// One line of a compile log that names where its problem lies.
struct LogEntry {
    long line = 0;                      // line of the compiled text, as the driver counts it from 1
    long column = 0;                    // 0 when the driver gives none
    std::optional<Severity> severity;   // none when the driver does not say
    std::string message;                // the driver's words after the place
};

// The entry that a line of a compile log holds, in any of the forms seen in practice:
//   Mesa                          0:46(11): error: 'inVertIDx' undeclared
//   ANGLE (Chromium, Firefox), Apple, Intel
//                                 ERROR: 0:46: 'inVertIDx' : undeclared identifier
//   NVIDIA                        0(46) : error C1008: undefined variable "inVertIDx"
//   AMD                           ERROR: 0:46: error(#143) Undeclared identifier: inVertIDx
// Nothing for a line in another form, such as a driver's summary ("ERROR: 2 compilation
// errors.  No code generated."), which the caller passes on whole.
std::optional<LogEntry> ReadLogLine(std::string_view line);

// The line of the file that line n of a block's text is, for the block whose text begins
// at firstLine and holds lineCount lines; a line outside the text (a driver may name line
// 0, or the line after the last) is put at the nearest end of the block: its begin line
// (firstLine - 1) or its last line.
long FileLineOf(long n, long firstLine, long lineCount);
