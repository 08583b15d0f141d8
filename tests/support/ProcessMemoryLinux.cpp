// The process's memory on Linux, from /proc/self/statm, whose first two figures are
// the virtual size and the resident set in pages.
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

bool ProcessMemoryCounted()
{
    return true;
}

ProcessMemory CurrentProcessMemory()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t sizePages = 0;
    std::uint64_t residentPages = 0;
    statm >> sizePages >> residentPages;
    EXPECT_TRUE(statm) << "cannot read /proc/self/statm";
    if (!statm)
        return ProcessMemory{};
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return ProcessMemory{sizePages * page, residentPages * page};
}
