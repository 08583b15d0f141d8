// The file that the frame counter library, preloaded into the program, shares with the
// soak test: how many frames the program has begun, which process it is, and its
// resident memory at the start of each frame.
#pragma once

#include <atomic>
#include <cstdint>

// The environment variable that names the shared file; the test creates the file, of
// FrameCounterBytes(frames) for the frames it wants readings of, before it starts the program.
constexpr const char* kFrameCounterVariable = "SKITTERDRIFT_FRAME_COUNTER";

struct FrameCounterPage {
    // Calls of glClear, which the program makes once, first thing, in every frame: when
    // it reaches n + 1, frame n has been drawn and presented and the events that came
    // in after it have been handled.
    std::atomic<uint64_t> framesBegun;
    // The process the library was loaded into, set before its first frame.
    std::atomic<int64_t> pid;
    // VmRSS in kB at the start of frame n (index n, from 1), written before framesBegun
    // reaches n; as many entries as the file has room for.
    std::atomic<int64_t> residentKb[1];
};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "the counters are shared between processes, so they must not need a lock");

// Size of a shared file with room for readings up to the start of frame lastFrame.
constexpr long FrameCounterBytes(long lastFrame)
{
    return static_cast<long>(sizeof(FrameCounterPage) + lastFrame * sizeof(std::atomic<int64_t>));
}

// Entries of residentKb in a shared file of the given size.
constexpr long FrameCounterCapacity(long bytes)
{
    return (bytes - static_cast<long>(sizeof(FrameCounterPage))) / static_cast<long>(sizeof(std::atomic<int64_t>)) + 1;
}
