// The shader source file loader: named blocks of GLSL text between "#beginglsl" and
// "#endglsl" lines, registered in the order the file gives them.
#include "RegistryAccess.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace GlShaderMgr {
namespace {

constexpr std::string_view kBeginMarker = "#beginglsl";
constexpr std::string_view kEndMarker = "#endglsl";

// isspace() in the C locale, whatever locale the program has set: space, and tab, line
// feed, vertical tab, form feed and carriage return, the bytes 9 to 13.
bool IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The position after the white space (white true), or after the other bytes (white
// false), that begin at pos.
std::size_t Skip(std::string_view line, std::size_t pos, bool white)
{
    while (pos < line.size() && IsWhiteSpace(line[pos]) == white)
        ++pos;
    return pos;
}

// The next run of bytes that are not white space at or after pos; pos moves past it.
// Empty when the line holds no further token.
std::string_view NextToken(std::string_view line, std::size_t& pos)
{
    const std::size_t start = Skip(line, pos, true);
    pos = Skip(line, start, false);
    return line.substr(start, pos - start);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

enum class LineKind { kText, kBegin, kEnd };

// What a line is, by its first token: a begin line's starts with "#beginglsl", an end
// line's with "#endglsl". For a marker line pos moves past the first token.
LineKind ClassifyLine(std::string_view line, std::size_t& pos)
{
    // Most lines are text, which their first byte that is not white space tells.
    pos = Skip(line, 0, true);
    if (pos == line.size() || line[pos] != '#')
        return LineKind::kText;
    const std::string_view token = NextToken(line, pos);
    if (StartsWith(token, kBeginMarker))
        return LineKind::kBegin;
    return StartsWith(token, kEndMarker) ? LineKind::kEnd : LineKind::kText;
}

void PrintErrorLine(long lineNumber, const std::string& fileName)
{
    std::cerr << "     Error on line " << lineNumber << " of " << fileName << "." << std::endl;
}

// A shader source file read line by line. The file is read as bytes on every
// platform, so that it gives the same lines everywhere: in text mode Windows would
// turn CRLF into LF and stop at a Ctrl-Z.
class LineReader {
public:
    explicit LineReader(const std::string& fileName) : file(std::fopen(fileName.c_str(), "rb")) {}
    ~LineReader()
    {
        if (file != nullptr)
            std::fclose(file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // The reading stopped at an error rather than at the end of the file.
    bool HadReadError() const { return std::ferror(file) != 0; }

    // The next line without its newline; false at the end of the file or on a read
    // error. The line stays valid until the next call. A carriage return before the
    // newline is dropped, so a file saved with CRLF line ends gives the same blocks as
    // one saved with LF. Throws std::bad_alloc when a line does not fit in memory.
    bool Next(std::string_view& line)
    {
        // A line that lies in the chunk is handed out where it lies; one that a read
        // splits is gathered in spanning.
        spanning.clear();
        for (;;) {
            if (next == end && !Refill()) {
                line = spanning;  // the last line of a file need not end with a newline
                return !line.empty();
            }
            const auto* newline = static_cast<const char*>(
                std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
            if (newline == nullptr) {
                spanning.append(next, end);
                next = end;
                continue;
            }
            if (spanning.empty()) {
                line = std::string_view(next, static_cast<std::size_t>(newline - next));
            } else {
                spanning.append(next, newline);
                line = spanning;
            }
            next = newline + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return true;
        }
    }

private:
    // Reads the next chunk of the file; false when nothing more can be read. After the
    // end or an error the file is not read again: a terminal would wait for more.
    bool Refill()
    {
        const std::size_t read = atEnd ? 0 : std::fread(chunk.data(), 1, chunk.size(), file);
        atEnd = read == 0;
        next = chunk.data();
        end = next + read;
        return read != 0;
    }

    std::FILE* file;                                          // null when it could not be opened
    std::vector<char> chunk = std::vector<char>(128u << 10);   // the bytes read last
    std::string spanning;                                     // a line split by a read
    const char* next = nullptr;                               // the first byte of chunk not handed out
    const char* end = nullptr;                                // the end of the bytes read into chunk
    bool atEnd = false;                                       // the last read found the end or failed
};

// The body of LoadShaderSource, once the file is open; lineNumber follows the reading.
bool ReadBlocks(LineReader& file, const std::string& fileName, long& lineNumber)
{
    const std::size_t baseline = NumShdrInfos();
    // The open block's text is gathered here and handed to the block when it closes or
    // the reading stops, so that a block's text is allocated once instead of growing
    // line by line; a reading stopped by a lack of memory leaves the block without text.
    bool blockOpen = false;
    std::string text;
    const auto closeBlock = [&] {
        if (blockOpen)
            MutableShdrInfo(NumShdrInfos() - 1).sourceCode = text;
        text.clear();
        blockOpen = false;
    };
    std::string_view line;
    for (; file.Next(line); ++lineNumber) {
        std::size_t pos = 0;
        const LineKind kind = ClassifyLine(line, pos);
        const bool beginLine = kind == LineKind::kBegin;
        const bool endLine = kind == LineKind::kEnd;
        if (beginLine && blockOpen) {
            closeBlock();
            std::cerr << "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading "
                         "source code."
                      << std::endl;
            PrintErrorLine(lineNumber, fileName);
            return false;
        }
        if (beginLine) {
            const std::string_view typeName = NextToken(line, pos);
            if (!RegisterBlock(typeName, NextToken(line, pos))) {
                PrintErrorLine(lineNumber, fileName);
                return false;
            }
            MutableShdrInfo(NumShdrInfos() - 1).firstLine = lineNumber + 1;
            blockOpen = true;
        } else if (endLine && !blockOpen) {
            std::cerr << "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered."
                      << std::endl;
            PrintErrorLine(lineNumber, fileName);
            return false;
        } else if (endLine) {
            closeBlock();
        } else if (blockOpen) {
            text.append(line).push_back('\n');
        }
    }
    const bool endedInBlock = blockOpen;
    closeBlock();
    if (endedInBlock) {
        std::cerr << "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing "
                     "#endglsl."
                  << std::endl;
        PrintErrorLine(lineNumber, fileName);
        return false;
    }
    if (NumShdrInfos() == baseline) {
        std::cerr << "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!"
                  << std::endl;
        PrintErrorLine(lineNumber, fileName);
        return false;
    }
    if (file.HadReadError()) {
        // The reading stopped at an error, not at the end of the file: a file cut
        // short is not a successful load.
        std::cerr << "GlShaderMgr::LoadShaderSource: Failed to read shader source file "
                  << fileName << "." << std::endl;
        PrintErrorLine(lineNumber, fileName);
        return false;
    }
    return true;
}

}  // namespace

bool LoadShaderSource(const std::string& fileName)
{
    LineReader file(fileName);
    if (!file.IsOpen()) {
        std::cerr << "GlShaderMgr::LoadShaderSource: Failed to open shader source file "
                  << fileName << "." << std::endl;
        return false;
    }
    long lineNumber = 1;
    try {
        return ReadBlocks(file, fileName, lineNumber);
    } catch (const std::bad_alloc&) {
        // A line or a block too large for the memory left stops the reading where it
        // is, like any other error; the open block keeps no text.
        std::cerr << "GlShaderMgr::LoadShaderSource: Not enough memory to read shader source file "
                  << fileName << "." << std::endl;
        PrintErrorLine(lineNumber, fileName);
        return false;
    }
}

}  // namespace GlShaderMgr
