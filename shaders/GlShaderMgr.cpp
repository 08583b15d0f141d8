// The shader library manager: block registry, block-file loader, and compilation
// with caching and log printing.
#include "GlShaderMgr.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>
#include <functional>
#include <utility>
#include <vector>

namespace GlShaderMgr {
namespace {

// Type names by type code; a block's type code indexes both tables.
constexpr std::string_view shaderTypeNames[] = {"vertexshader", "fragmentshader",
                                                "geometryshader", "codeblock"};
// OpenGL shader types of the compilable type codes (a code block has none).
const GLenum shaderTypeEnums[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

std::vector<ShdrInfo> registry;  // blocks in registration order

// The registry's index of names: open addressing over a table of a power of two
// slots, at most half of them used, each holding a block's position and the hash of
// its name. A lookup costs one hash and, nearly always, one comparison of names; a
// registration allocates nothing but the table's occasional doubling. Slots are kept
// small, since every lookup in a large registry is a cache miss: 32-bit positions
// suffice, four billion blocks would not fit in memory.
struct IndexSlot {
    uint32_t hash;
    uint32_t position;  // kNoBlock in an unused slot
};
constexpr uint32_t kNoBlock = ~uint32_t{0};
std::vector<IndexSlot> indexSlots;

uint32_t HashName(std::string_view name)
{
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

// The position of the block called name, whose hash is given, or kNoBlock.
uint32_t LookUpName(std::string_view name, uint32_t hash)
{
    if (indexSlots.empty())
        return kNoBlock;
    const std::size_t mask = indexSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const IndexSlot& entry = indexSlots[slot];
        if (entry.position == kNoBlock)
            return kNoBlock;
        if (entry.hash == hash && registry[entry.position].name == name)
            return entry.position;
    }
}

void PlaceInIndex(std::vector<IndexSlot>& slots, const IndexSlot& entry)
{
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = entry.hash & mask;
    while (slots[slot].position != kNoBlock)
        slot = (slot + 1) & mask;
    slots[slot] = entry;
}

// Makes room in the index for one more block; the only step of a registration that
// may run out of memory before the registry itself grows.
void MakeRoomInIndex()
{
    if (2 * (registry.size() + 1) <= indexSlots.size())
        return;
    std::vector<IndexSlot> larger(std::max<std::size_t>(16, 2 * indexSlots.size()),
                                  IndexSlot{0, kNoBlock});
    for (const IndexSlot& entry : indexSlots) {
        if (entry.position != kNoBlock)
            PlaceInIndex(larger, entry);
    }
    indexSlots.swap(larger);
}

// isspace() in the C locale: space, and tab, line feed, vertical tab, form feed, carriage
// return. A table, since the tokenizer asks for every byte of every marker line.
constexpr auto kWhiteSpace = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[c] = true;
    return table;
}();

bool IsWhiteSpace(char c)
{
    return kWhiteSpace[static_cast<unsigned char>(c)];
}

// Moves next past the white space (or, with white false, past the other bytes) before end.
const char* SkipWhile(bool white, const char* next, const char* end)
{
    while (next != end && IsWhiteSpace(*next) == white)
        ++next;
    return next;
}

// The next run of non-white-space characters at or after pos; pos moves past it.
// Empty when the line holds no further token.
std::string_view NextToken(std::string_view line, std::size_t& pos)
{
    const char* const end = line.data() + line.size();
    const char* const token = SkipWhile(true, line.data() + pos, end);
    const char* const after = SkipWhile(false, token, end);
    pos = static_cast<std::size_t>(after - line.data());
    return std::string_view(token, static_cast<std::size_t>(after - token));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

enum class LineKind { kText, kBegin, kEnd };

constexpr std::string_view kBeginMarker = "#beginglsl";
constexpr std::string_view kEndMarker = "#endglsl";

// What a line is, by its first token: a begin line's starts with "#beginglsl", an end
// line's with "#endglsl". Neither marker holds white space, so the bytes where the
// token starts tell. For a begin line pos moves past the first token, to where the
// type name is looked for.
LineKind ClassifyLine(std::string_view line, std::size_t& pos)
{
    const char* const end = line.data() + line.size();
    const char* const first = SkipWhile(true, line.data(), end);
    if (first == end || *first != '#')
        return LineKind::kText;
    const std::string_view token(first, static_cast<std::size_t>(end - first));
    if (StartsWith(token, kBeginMarker)) {
        pos = static_cast<std::size_t>(SkipWhile(false, first + kBeginMarker.size(), end) - line.data());
        return LineKind::kBegin;
    }
    return StartsWith(token, kEndMarker) ? LineKind::kEnd : LineKind::kText;
}

void PrintErrorLine(long lineNumber, const std::string& fileName)
{
    std::cerr << "     Error on line " << lineNumber << " of " << fileName << "." << std::endl;
}

// The text of the open block. Its lines are taken where they lie in the reader's
// buffer: consecutive lines that are each followed there by their own newline are
// one range of bytes, copied once, when the block closes or before the buffer moves
// on. Only the text of a block that outlasts a buffer's worth of the file, and lines
// that lost a carriage return or have no newline, are gathered on the side.
class BlockText {
public:
    // Adds a text line and one newline. newlineFollows: in the buffer, the byte after
    // the line is its newline.
    void Add(std::string_view line, bool newlineFollows)
    {
        if (!newlineFollows) {
            Flush();
            gathered.append(line).push_back('\n');
            return;
        }
        if (pendingBegin == nullptr || line.data() != pendingEnd) {
            Flush();
            pendingBegin = line.data();
        }
        pendingEnd = line.data() + line.size() + 1;
    }

    // Copies the lines that still lie in the reader's buffer, which is about to change.
    void Flush()
    {
        if (pendingBegin != nullptr)
            gathered.append(pendingBegin, pendingEnd);
        pendingBegin = pendingEnd = nullptr;
    }

    // Stores the text in target and starts afresh for the next block.
    void MoveInto(std::string& target)
    {
        if (gathered.empty() && pendingBegin != nullptr) {
            target = std::string(pendingBegin, pendingEnd);
        } else {
            Flush();
            target = gathered;
        }
        gathered.clear();
        pendingBegin = pendingEnd = nullptr;
    }

private:
    std::string gathered;               // text that no longer lies in the buffer, reused
    const char* pendingBegin = nullptr;  // the text in the buffer, or null when none
    const char* pendingEnd = nullptr;
};

// A shader source file read line by line. The file is read in large chunks and each
// line is handed out where it lies in the chunk, so that a line costs one search for
// its newline and no copy.
class LineReader {
public:
    // text holds lines in this reader's buffer and is flushed whenever the buffer changes.
    // The file is read as bytes on every platform, so that it gives the same lines
    // everywhere: in text mode Windows would turn CRLF into LF and stop at a Ctrl-Z.
    LineReader(const std::string& fileName, BlockText& text)
        : file(std::fopen(fileName.c_str(), "rb")), text(text)
    {
    }
    ~LineReader()
    {
        if (file)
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
    // one saved with LF.
    bool Next(std::string_view& line)
    {
        for (;;) {
            if (searched < filled) {
                const auto* newline = static_cast<const char*>(
                    std::memchr(buffer.get() + searched, '\n', filled - searched));
                if (newline != nullptr) {
                    const char* lineStart = buffer.get() + start;
                    line = std::string_view(lineStart, static_cast<std::size_t>(newline - lineStart));
                    start = searched = static_cast<std::size_t>(newline - buffer.get()) + 1;
                    newlineFollows = line.empty() || line.back() != '\r';
                    if (!newlineFollows)
                        line.remove_suffix(1);
                    return true;
                }
                searched = filled;
            }
            if (!Refill()) {
                // The last line of a file need not end with a newline.
                newlineFollows = false;
                if (start == filled)
                    return false;
                line = std::string_view(buffer.get() + start, filled - start);
                start = searched = filled;
                return true;
            }
        }
    }

    // Whether the byte after the last line handed out is that line's newline.
    bool NewlineFollows() const { return newlineFollows; }

private:
    static constexpr std::size_t kChunkBytes = std::size_t{128} << 10;  // bytes read at a time

    // Moves the unfinished line to the front of the buffer and reads more after it,
    // growing the buffer when the line leaves too little room. False when nothing
    // more can be read. Throws std::bad_alloc when a line does not fit in memory.
    bool Refill()
    {
        if (atEnd)
            return false;
        text.Flush();
        const std::size_t kept = filled - start;
        if (capacity - kept < kChunkBytes) {
            const std::size_t grown = std::max(capacity * 2, kept + kChunkBytes);
            std::unique_ptr<char[]> larger(new char[grown]);
            if (kept > 0)
                std::memcpy(larger.get(), buffer.get() + start, kept);
            buffer = std::move(larger);
            capacity = grown;
        } else if (kept > 0) {
            std::memmove(buffer.get(), buffer.get() + start, kept);
        }
        start = 0;
        searched = filled = kept;
        const std::size_t read = std::fread(buffer.get() + filled, 1, capacity - filled, file);
        filled += read;
        atEnd = read == 0;
        return read != 0;
    }

    std::FILE* file;                // the open file, or null when it could not be opened
    BlockText& text;                // may hold lines in buffer
    std::unique_ptr<char[]> buffer; // bytes read, handed out from start to filled
    std::size_t capacity = 0;       // bytes allocated for buffer
    std::size_t start = 0;          // where the next line begins
    std::size_t searched = 0;       // from start to here the buffer holds no newline
    std::size_t filled = 0;         // bytes of buffer that hold file data
    bool newlineFollows = false;    // see NewlineFollows()
    bool atEnd = false;             // the last read found the end of the file or failed
};

// What tells the compile check from the link check.
struct StatusCheck {
    GLboolean (*isObject)(GLuint);
    const char* notObjectMessage;
    void (*getParameter)(GLuint, GLenum, GLint*);
    GLenum statusParameter;
    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    bool fetchEmptyLog;  // ask the driver for the log even when it is empty
    const char* failedFormat;
};

// The shared shape of the compile and link checks: query the status, and on failure
// fetch the log sized by GL_INFO_LOG_LENGTH and print it under the check's heading.
GLuint CheckStatus(GLuint object, const StatusCheck& check)
{
    const auto& [isObject, notObjectMessage, getParameter, statusParameter, getLog, fetchEmptyLog,
                 failedFormat] = check;
    if (!isObject(object)) {
        std::fprintf(stderr, "%s", notObjectMessage);
        return 0;
    }
    GLint status = GL_FALSE;
    getParameter(object, statusParameter, &status);
    if (status == GL_TRUE)
        return object;
    GLint len = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &len);
    if (len < 0)
        len = 0;
    std::vector<GLchar> log(static_cast<std::size_t>(len) + 1);
    if (len > 0 || fetchEmptyLog)
        getLog(object, len, nullptr, log.data());
    log[static_cast<std::size_t>(len)] = '\0';
    std::fprintf(stderr, failedFormat, log.data());
    return 0;
}

// The type code of a type name as it is in the table, or kNoType.
constexpr int32_t kNoType = kCodeBlockType + 1;
int32_t TypeCodeOf(std::string_view typeName)
{
    int32_t typeCode = 0;
    while (typeCode <= kCodeBlockType && typeName != shaderTypeNames[typeCode])
        ++typeCode;
    return typeCode;
}

// The type code of a type name, which is lowered in place first (A to Z only); prints
// the reason and gives kNoType when the lowered name is not in the table.
int32_t LowerToTypeCode(std::string& typeName)
{
    for (char& c : typeName) {
        if (static_cast<unsigned char>(c - 'A') < 26)
            c = static_cast<char>(c - 'A' + 'a');
    }
    const int32_t typeCode = TypeCodeOf(typeName);
    if (typeCode == kNoType) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" << typeName
                  << "'." << std::endl;
    }
    return typeCode;
}

// AllocateShdrInfo once the type name has given its type code.
bool RegisterBlock(int32_t typeCode, std::string_view blockName)
{
    const uint32_t hash = HashName(blockName);
    if (LookUpName(blockName, hash) != kNoBlock) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `"
                  << blockName << "'." << std::endl;
        return false;
    }
    // In this order a lack of memory leaves the registry and its index as they were.
    MakeRoomInIndex();
    registry.push_back(ShdrInfo{typeCode, std::string(blockName), {}, 0});
    PlaceInIndex(indexSlots, IndexSlot{hash, static_cast<uint32_t>(registry.size() - 1)});
    return true;
}

}  // namespace

bool AllocateShdrInfo(std::string& typeName, const std::string& blockName)
{
    const int32_t typeCode = LowerToTypeCode(typeName);
    return typeCode != kNoType && RegisterBlock(typeCode, blockName);
}

std::size_t FindShdrInfo(const std::string& name)
{
    const uint32_t position = LookUpName(name, HashName(name));
    return position == kNoBlock ? registry.size() : position;
}

std::size_t NumShdrInfos()
{
    return registry.size();
}

const ShdrInfo& GetShdrInfo(std::size_t position)
{
    assert(position < registry.size());
    return registry[position];
}

namespace {

// The body of LoadShaderSource, once the file is open; lineNumber follows the reading.
bool ReadBlocks(LineReader& file, BlockText& blockText, const std::string& fileName,
                long& lineNumber)
{
    const std::size_t baseline = registry.size();
    // The open block's text is handed to the block when it closes or the reading
    // stops, so that a block's text is allocated once instead of growing line by line.
    bool blockOpen = false;
    const auto closeBlock = [&] {
        if (blockOpen)
            blockText.MoveInto(registry.back().sourceCode);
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
            // Shader files write type names in lower case: those need no copy to lower.
            const std::string_view typeToken = NextToken(line, pos);
            int32_t typeCode = TypeCodeOf(typeToken);
            if (typeCode == kNoType) {
                std::string typeName(typeToken);
                typeCode = LowerToTypeCode(typeName);
            }
            if (typeCode == kNoType || !RegisterBlock(typeCode, NextToken(line, pos))) {
                PrintErrorLine(lineNumber, fileName);
                return false;
            }
            blockOpen = true;
        } else if (endLine && !blockOpen) {
            std::cerr << "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered."
                      << std::endl;
            PrintErrorLine(lineNumber, fileName);
            return false;
        } else if (endLine) {
            closeBlock();
        } else if (blockOpen) {
            blockText.Add(line, file.NewlineFollows());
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
    if (registry.size() == baseline) {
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
    BlockText blockText;
    LineReader file(fileName, blockText);
    if (!file.IsOpen()) {
        std::cerr << "GlShaderMgr::LoadShaderSource: Failed to open shader source file "
                  << fileName << "." << std::endl;
        return false;
    }
    long lineNumber = 1;
    try {
        return ReadBlocks(file, blockText, fileName, lineNumber);
    } catch (const std::bad_alloc&) {
        // A line or a block too large for the memory left stops the reading where it
        // is, like any other error; the open block keeps no text.
        std::cerr << "GlShaderMgr::LoadShaderSource: Not enough memory to read shader source file "
                  << fileName << "." << std::endl;
        PrintErrorLine(lineNumber, fileName);
        return false;
    }
}

GLuint CompileShader(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        std::cerr << "GlShaderMgr::CompileShader: Null shader name not permitted." << std::endl;
        return 0;
    }
    const std::size_t position = FindShdrInfo(name);
    if (position == registry.size()) {
        std::cerr << "GlShaderMgr::CompileShader: No shader with name '" << name << "'."
                  << std::endl;
        return 0;
    }
    ShdrInfo& info = registry[position];
    if (info.shaderType == kCodeBlockType) {
        std::cerr << "GlShaderMgr::CompileShader: Cannot compile code block '" << name
                  << "' by itself!" << std::endl;
        return 0;
    }
    if (info.shaderId != 0)
        return info.shaderId;

    GLuint shader = glCreateShader(shaderTypeEnums[info.shaderType]);
    const GLchar* text = info.sourceCode.data();
    const GLint length = static_cast<GLint>(info.sourceCode.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    if (CheckCompileStatus(shader) != 0) {
        info.shaderId = shader;
        return shader;
    }
    std::fprintf(stderr, "   Above errors from compiling: %s.\n", name);
    // Nothing keeps the failed object; the next request compiles the block afresh.
    glDeleteShader(shader);
    return 0;
}

GLuint CheckCompileStatus(GLuint shader)
{
    return CheckStatus(shader, {glIsShader,
                                "GlShaderMgr compilation: Not a shader! Possibly an allocation error.\n",
                                glGetShaderiv, GL_COMPILE_STATUS, glGetShaderInfoLog, true,
                                "GlShaderMgr compilation::Shader compilation failed!\n%s\n"});
}

GLuint CheckLinkStatus(GLuint program)
{
    return CheckStatus(program, {glIsProgram,
                                 "GlShaderMgr linking: Not a shader program! Possibly an allocation error.\n",
                                 glGetProgramiv, GL_LINK_STATUS, glGetProgramInfoLog, false,
                                 "GlShaderMgr linking: Shader program link failed!\n%s\n"});
}

void ResetRegistryForTesting()
{
    // The memory goes too, so that the next load starts as the first load of a run does.
    registry = {};
    indexSlots = {};
}

}  // namespace GlShaderMgr
