// What the benchmarks ask of the operating system. Each function has one guarded body
// per system and a portable one for any other.
#include "Platform.h"

#include <climits>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: psapi.h uses its types.
#include <psapi.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

double PeakResidentMiB()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return -1.0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#elif defined(__unix__) || defined(__APPLE__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1.0;
#if defined(__APPLE__)
    const double bytesPerUnit = 1.0;  // macOS gives bytes
#else
    const double bytesPerUnit = 1024.0;  // Linux and the BSDs give KiB
#endif
    return static_cast<double>(usage.ru_maxrss) * bytesPerUnit / (1024.0 * 1024.0);
#else
    return -1.0;
#endif
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

bool RunCommandLine(const std::string& commandLine)
{
#if defined(_WIN32)
    // cmd.exe /c drops the first and the last quote of a line that starts with one;
    // a pair around the whole line keeps the quotes inside it.
    return std::system(("\"" + commandLine + "\"").c_str()) == 0;
#else
    return std::system(commandLine.c_str()) == 0;
#endif
}
