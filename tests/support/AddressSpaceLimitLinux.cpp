// The check of Linux's address-space limit (RLIMIT_AS): a gigabyte mapped under a limit
// of 64 MB more than the process uses, which Linux refuses.
#include "AddressSpaceLimit.h"

#include "ProcessMemory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

std::string UnenforcedAddressSpaceLimit()
{
    const char* emulator = std::getenv("SKITTERDRIFT_TEST_EMULATOR");
    if (emulator == nullptr || *emulator == '\0')
        return "";
    rlimit saved{};
    if (::getrlimit(RLIMIT_AS, &saved) != 0)
        return "";
    const std::uint64_t used = CurrentProcessMemory().addressSpace;
    if (used == 0)
        return "";
    // Only the soft limit, so that the saved one can be restored.
    rlimit tight = saved;
    tight.rlim_cur = used + (std::uint64_t{64} << 20);
    if (::setrlimit(RLIMIT_AS, &tight) != 0)
        return "";
    const std::size_t size = std::size_t{1} << 30;
    void* mapping = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ::setrlimit(RLIMIT_AS, &saved);
    if (mapping == MAP_FAILED)
        return "";
    ::munmap(mapping, size);
    return std::string("needs an enforced address-space limit (RLIMIT_AS), and ") + emulator +
           " accepts setrlimit(RLIMIT_AS) without enforcing it: 1 GB was mapped under a limit of 64 MB more "
           "than the process used";
}
