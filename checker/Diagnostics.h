// One problem that the checker found in a shader file, and its line in the form that
// compilers print and editors read: "FILE:LINE:COLUMN: error: MESSAGE".
#pragma once

#include <string>
#include <string_view>

enum class Severity { kError, kWarning };

struct Diagnostic {
    Severity severity = Severity::kError;
    long line = 0;        // line of the file, from 1; 0 when the problem has none
    long column = 0;      // column of that line, from 1; 0 when the driver gives none
    std::string message;  // as the shader manager or the driver words it
    std::string block;    // the block the problem lies in, or "" for the file as a whole
};

// The diagnostic as one line, without its newline: "FILE:LINE:COLUMN: SEVERITY: MESSAGE
// [BLOCK]", leaving out the column, the line or the block where it has none. Whatever
// the file, the driver or the block name holds, the line holds no control character:
// see TerminalSafe.
std::string FormatDiagnostic(std::string_view fileName, const Diagnostic& diagnostic);

// The text with every byte that a terminal could take as a command written out as
// \xNN instead: the control characters (C0, DEL, and C1 in UTF-8) and bytes that are
// not UTF-8. A shared shader file, or a driver quoting it, cannot rewrite the terminal
// of the person who checks it.
std::string TerminalSafe(std::string_view text);
