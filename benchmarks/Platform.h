// What the benchmarks ask of the operating system, one function each, with the
// difference between systems kept inside.
#pragma once

#include <string>

// The peak resident memory of this process so far, in MiB; negative where unknown.
double PeakResidentMiB();

// Hands memory that the allocator keeps after free back to the system, where the
// allocator can be asked to; elsewhere does nothing.
void ReturnFreedMemory();

// Where the allocator can be asked to: from now on, memory freed at the top of this
// process's heap stays with the allocator for the next allocations instead of going
// back to the system. glibc has no way back to its default, which moves its thresholds
// with the sizes freed. Elsewhere does nothing.
void KeepFreedMemory();

// Runs a command line through the system's command interpreter and returns whether
// it exited with 0. Words with spaces must be in double quotes.
bool RunCommandLine(const std::string& commandLine);
