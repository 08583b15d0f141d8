// The shader manager's loader prints its format errors as a message and then the line,
// "     Error on line N of FILE."; the checker turns each into a diagnostic at that line.
#pragma once

#include "Diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

// The diagnostics in what the loader printed while it read the file fileName: each
// message at the line of the error line that follows it, one without an error line (the
// open failure) at no line. Every one is an error.
std::vector<Diagnostic> LoaderDiagnostics(std::string_view printed, const std::string& fileName);

// The lines of a text, split at '\n'; a final newline ends the last line.
std::vector<std::string_view> LinesOf(std::string_view text);
