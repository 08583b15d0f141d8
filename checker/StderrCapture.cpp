// What a call writes on standard error, taken instead of shown.
#include "StderrCapture.h"

#include <cstdio>
#include <iostream>
#include <memory>

// dup, dup2 and close: POSIX declares them in unistd.h, the Windows C runtime in io.h.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The file that takes standard error. Emscripten's dup2 opens the file again by its
// path, which tmpfile removes at once; there, in the page's own file system, the file
// keeps a fixed name for as long as it is read.
#ifdef __EMSCRIPTEN__
const char kCaptureFile[] = "/tmp/skitterdrift-check-stderr";
std::FILE* OpenCaptureFile()
{
    return std::fopen(kCaptureFile, "w+");
}
int CloseCaptureFile(std::FILE* file)
{
    const int closed = std::fclose(file);
    std::remove(kCaptureFile);
    return closed;
}
#else
std::FILE* OpenCaptureFile()
{
    return std::tmpfile();
}
int CloseCaptureFile(std::FILE* file)
{
    return std::fclose(file);
}
#endif

}  // namespace

std::string CaptureStandardError(const std::function<void()>& call)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenCaptureFile(), CloseCaptureFile);
    std::cerr.flush();
    std::fflush(stderr);
    const int shown = file ? dup(2) : -1;
    if (shown < 0 || dup2(fileno(file.get()), 2) < 0) {
        if (shown >= 0)
            close(shown);
        // Nowhere to send it: the messages are shown rather than lost.
        call();
        return {};
    }
    call();
    std::cerr.flush();
    std::fflush(stderr);
    dup2(shown, 2);
    close(shown);

    std::string text;
    std::rewind(file.get());
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    return text;
}
