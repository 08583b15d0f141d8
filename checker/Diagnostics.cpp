// One problem that the checker found in a shader file, and its line in the form that
// compilers print and editors read.
#include "Diagnostics.h"

#include <cstdint>

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

// The length of the UTF-8 sequence that starts at text[at], or 0 when none does there.
// Overlong forms, surrogates and code points beyond U+10FFFF are no UTF-8.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    uint32_t codePoint = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3fu);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    // U+0080 to U+009F are the C1 control characters, which terminals obey too.
    if (codePoint <= 0x9f)
        return 0;
    return length;
}

}  // namespace

std::string TerminalSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        const std::size_t length = c >= 0x80 ? Utf8Length(text, at) : 0;
        if (length == 0) {
            AppendEscaped(out, c);
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string FormatDiagnostic(std::string_view fileName, const Diagnostic& diagnostic)
{
    std::string out = TerminalSafe(fileName);
    if (diagnostic.line > 0) {
        out += ":" + std::to_string(diagnostic.line);
        if (diagnostic.column > 0)
            out += ":" + std::to_string(diagnostic.column);
    }
    out += diagnostic.severity == Severity::kError ? ": error: " : ": warning: ";
    out += TerminalSafe(diagnostic.message);
    if (!diagnostic.block.empty())
        out += " [" + TerminalSafe(diagnostic.block) + "]";
    return out;
}
