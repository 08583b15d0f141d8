// The process's memory where the tests know no way to count it.
#include "ProcessMemory.h"

#include <gtest/gtest.h>

bool ProcessMemoryCounted()
{
    return false;
}

ProcessMemory CurrentProcessMemory()
{
    ADD_FAILURE() << "this system's memory is not counted";
    return ProcessMemory{};
}
