// The staging array on Linux. Writing 80 MB of fresh memory in small pages costs some
// 20,000 page faults, which take longer than the writing itself; on a 2 MiB boundary,
// and with the system's consent, the array gets large pages instead.
#include "StagingArray.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;  // bytes of a large page
// bytes mapped: the records and room to align them on a large page
constexpr std::size_t kMappedBytes = static_cast<std::size_t>(kStateBytes) + kLargePage;

}  // namespace

StagingArray::StagingArray()
{
    void* mapping = mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
    if (mapping == MAP_FAILED)
        return;
    block = mapping;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    madvise(reinterpret_cast<void*>(aligned), static_cast<std::size_t>(kStateBytes), MADV_HUGEPAGE);
    records = reinterpret_cast<ParticleRecord*>(aligned);
}

StagingArray::~StagingArray()
{
    if (block != nullptr)
        munmap(block, kMappedBytes);
}
