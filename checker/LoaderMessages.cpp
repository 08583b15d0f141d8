// The shader manager's loader's messages as diagnostics at their lines.
#include "LoaderMessages.h"

#include <limits>

namespace {

// The N of "     Error on line N of FILE.", or 0 when the line is not that.
long ErrorLineNumber(std::string_view line, const std::string& fileName)
{
    const std::string_view start = "     Error on line ";
    const std::string end = " of " + fileName + ".";
    if (line.size() <= start.size() + end.size() || line.substr(0, start.size()) != start ||
        line.substr(line.size() - end.size()) != end)
        return 0;
    const std::string_view digits = line.substr(start.size(), line.size() - start.size() - end.size());
    long number = 0;
    for (const char c : digits) {
        // The loader counts in a long too, so a number beyond one is none it printed.
        if (c < '0' || c > '9' || number > (std::numeric_limits<long>::max() - (c - '0')) / 10)
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::vector<Diagnostic> LoaderDiagnostics(std::string_view printed, const std::string& fileName)
{
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string_view> pending;
    for (const std::string_view line : LinesOf(printed)) {
        const long number = ErrorLineNumber(line, fileName);
        if (number == 0) {
            pending.push_back(line);
            continue;
        }
        for (const std::string_view message : pending)
            diagnostics.push_back(Diagnostic{Severity::kError, number, 0, std::string(message), ""});
        pending.clear();
    }
    for (const std::string_view message : pending)
        diagnostics.push_back(Diagnostic{Severity::kError, 0, 0, std::string(message), ""});
    return diagnostics;
}
