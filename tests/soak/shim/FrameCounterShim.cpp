// Preloaded into the program by the soak test: counts the program's frames by standing
// in for glClear, and publishes the count and the resident memory at the start of each
// frame in the shared file named by the environment. GLFW looks glXSwapBuffers up with
// dlsym in the library it opened itself, so a stand-in for that would never be called;
// glClear the program calls directly, once per frame, after the previous frame has been
// presented, which is when the driver holds no frame's work in memory.
#include "FrameCounter.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

FrameCounterPage* page = nullptr;  // the shared file; null when the environment names none
long capacity = 0;                 // entries of page->residentKb

// Maps the shared file when the library is loaded, before the program's main runs.
__attribute__((constructor)) void MapPage()
{
    const char* path = std::getenv(kFrameCounterVariable);
    if (path == nullptr)
        return;
    const int file = open(path, O_RDWR | O_CLOEXEC);
    if (file < 0)
        return;
    struct stat status;
    void* mapped = MAP_FAILED;
    if (fstat(file, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(FrameCounterPage)))
        mapped = mmap(nullptr, status.st_size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (mapped == MAP_FAILED)
        return;
    page = static_cast<FrameCounterPage*>(mapped);
    capacity = FrameCounterCapacity(status.st_size);
    page->pid.store(getpid());
}

// VmRSS of this process in kB, or -1; reads without allocating, so as not to change it.
long ResidentKb()
{
    char text[4096];
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    const char* line = std::strstr(text, "\nVmRSS:");
    return line != nullptr ? std::strtol(line + 7, nullptr, 10) : -1;
}

}  // namespace

extern "C" void GLAPIENTRY glClear(GLbitfield mask)
{
    using ClearFunction = void(GLAPIENTRY*)(GLbitfield);
    static const auto realClear = reinterpret_cast<ClearFunction>(dlsym(RTLD_NEXT, "glClear"));
    if (page != nullptr) {
        const uint64_t frame = page->framesBegun.load() + 1;
        if (frame < static_cast<uint64_t>(capacity))
            page->residentKb[frame].store(ResidentKb());
        page->framesBegun.store(frame);
    }
    realClear(mask);
}
