// The staging array where no large-page mapping is known: a plain heap allocation.
#include "StagingArray.h"

#include <new>

StagingArray::StagingArray()
{
    records = new (std::nothrow) ParticleRecord[kNumVertices];
    block = records;
}

StagingArray::~StagingArray()
{
    delete[] records;
}
