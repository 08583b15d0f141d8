// How much memory this process holds, as the system counts it: on Linux from /proc, on
// Windows from the process's memory counters; other systems are not counted.
#pragma once

#include <cstdint>

struct ProcessMemory {
    std::uint64_t addressSpace = 0;  // bytes: Linux's virtual size, Windows's committed private memory
    std::uint64_t resident = 0;      // bytes: the resident set on Linux, the working set on Windows
};

// Whether this system's counters can be read at all.
bool ProcessMemoryCounted();

// The counters now; a failed reading fails the test and gives zeros.
ProcessMemory CurrentProcessMemory();
