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

std::string CaptureStandardError(const std::function<void()>& call)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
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
