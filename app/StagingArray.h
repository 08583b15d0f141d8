// The temporary array that holds the initial state in main memory for one upload.
// How it is allocated depends on the platform; StagingArrayLinux.cpp maps it in large
// pages, StagingArrayPortable.cpp allocates it from the heap everywhere else.
#pragma once

#include "ParticleGrid.h"

// Owns kNumVertices records for as long as it lives, so that resets cannot pile up
// memory.
class StagingArray {
public:
    StagingArray();
    ~StagingArray();
    StagingArray(const StagingArray&) = delete;
    StagingArray& operator=(const StagingArray&) = delete;

    // The kNumVertices records, or null when the memory could not be allocated.
    ParticleRecord* Records() const { return records; }

private:
    void* block = nullptr;              // the memory as allocated, released as such
    ParticleRecord* records = nullptr;  // the records, inside block
};
