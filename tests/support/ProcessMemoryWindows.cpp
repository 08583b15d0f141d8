// The process's memory on Windows, from its memory counters (psapi).
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>

bool ProcessMemoryCounted()
{
    return true;
}

ProcessMemory CurrentProcessMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool known = GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) != 0;
    EXPECT_TRUE(known) << "cannot read the process's memory counters";
    if (!known)
        return ProcessMemory{};
    return ProcessMemory{counters.PagefileUsage, counters.WorkingSetSize};
}
