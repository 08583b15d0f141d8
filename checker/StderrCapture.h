// What a call writes on standard error, taken instead of shown: the shader manager
// prints its messages and the driver's logs there, and the checker turns them into
// lines of its own.
#pragma once

#include <functional>
#include <string>

// Runs call with the process's standard error (descriptor 2, where both std::cerr and
// stdio's stderr write) sent into a temporary file, and returns what it wrote.
std::string CaptureStandardError(const std::function<void()>& call);
