// The shader library manager: block registry, block-file loader, and compilation
// with caching and log printing.
#include "GlShaderMgr.h"

#include <sys/types.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GlShaderMgr {
namespace {

// Type names by type code; a block's type code indexes both tables.
const std::string shaderTypeNames[] = {"vertexshader", "fragmentshader", "geometryshader",
                                       "codeblock"};
// OpenGL shader types of the compilable type codes (a code block has none).
const GLenum shaderTypeEnums[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

std::vector<ShdrInfo> registry;                              // blocks in registration order
std::unordered_map<std::string, std::size_t> registryIndex;  // block name -> position

// isspace() in the C locale: space, and tab, line feed, vertical tab, form feed, carriage return.
bool IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next run of non-white-space characters at or after pos; pos moves past it.
// Empty when the line holds no further token.
std::string_view NextToken(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && IsWhiteSpace(line[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsWhiteSpace(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

// The first token of a line when it may be a marker line, that is when it starts with
// '#'; otherwise empty, since any other line is a text line. pos moves past the token.
std::string_view FirstTokenIfMarker(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && IsWhiteSpace(line[pos]))
        ++pos;
    if (pos == line.size() || line[pos] != '#')
        return {};
    return NextToken(line, pos);
}

// Whether a token starts with a marker; the marker itself holds no white space.
bool StartsWith(std::string_view token, std::string_view marker)
{
    return token.substr(0, marker.size()) == marker;
}

void PrintErrorLine(long lineNumber, const std::string& fileName)
{
    std::cerr << "     Error on line " << lineNumber << " of " << fileName << "." << std::endl;
}

// A shader source file read line by line; the line buffer is reused from line to line.
class LineReader {
public:
    explicit LineReader(const std::string& fileName) : file(std::fopen(fileName.c_str(), "r")) {}
    ~LineReader()
    {
        std::free(buffer);
        if (file)
            std::fclose(file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return file != nullptr; }
    bool HadReadError() const { return std::ferror(file) != 0; }

    // The next line without its newline; false at the end of the file or on a read
    // error. The line stays valid until the next call. A carriage return before the
    // newline is dropped, so a file saved with CRLF line ends gives the same blocks as
    // one saved with LF.
    bool Next(std::string_view& line)
    {
        const ssize_t length = ::getline(&buffer, &capacity, file);
        if (length < 0)
            return false;
        line = std::string_view(buffer, static_cast<std::size_t>(length));
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
        }
        return true;
    }

private:
    std::FILE* file;              // the open file, or null when it could not be opened
    char* buffer = nullptr;       // getline's buffer, grown to the longest line so far
    std::size_t capacity = 0;     // bytes allocated for buffer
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

}  // namespace

bool AllocateShdrInfo(std::string& typeName, const std::string& blockName)
{
    for (char& c : typeName) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    int32_t typeCode = 0;
    while (typeCode <= kCodeBlockType && typeName != shaderTypeNames[typeCode])
        ++typeCode;
    if (typeCode > kCodeBlockType) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" << typeName
                  << "'." << std::endl;
        return false;
    }
    // One probe of the index both looks the name up and claims it: in a large registry
    // each probe is a cache miss.
    if (!registryIndex.try_emplace(blockName, registry.size()).second) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `"
                  << blockName << "'." << std::endl;
        return false;
    }
    registry.push_back(ShdrInfo{typeCode, blockName, {}, 0});
    return true;
}

std::size_t FindShdrInfo(const std::string& name)
{
    auto found = registryIndex.find(name);
    return found == registryIndex.end() ? registry.size() : found->second;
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

bool LoadShaderSource(const std::string& fileName)
{
    LineReader file(fileName);
    if (!file.IsOpen()) {
        std::cerr << "GlShaderMgr::LoadShaderSource: Failed to open shader source file "
                  << fileName << "." << std::endl;
        return false;
    }
    const std::size_t baseline = registry.size();
    // The open block's text is gathered in one buffer, reused from block to block, and
    // handed to the block when it closes or the reading stops: a block's text is
    // then allocated once instead of growing line by line.
    bool blockOpen = false;
    std::string blockText;
    const auto closeBlock = [&] {
        if (blockOpen)
            registry.back().sourceCode = blockText;
        blockText.clear();
        blockOpen = false;
    };
    long lineNumber = 1;
    std::string_view line;
    for (; file.Next(line); ++lineNumber) {
        std::size_t pos = 0;
        const std::string_view token = FirstTokenIfMarker(line, pos);
        const bool beginLine = StartsWith(token, "#beginglsl");
        const bool endLine = !beginLine && StartsWith(token, "#endglsl");
        if (beginLine && blockOpen) {
            closeBlock();
            std::cerr << "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading "
                         "source code."
                      << std::endl;
            PrintErrorLine(lineNumber, fileName);
            return false;
        }
        if (beginLine) {
            std::string typeName(NextToken(line, pos));
            const std::string blockName(NextToken(line, pos));
            if (!AllocateShdrInfo(typeName, blockName)) {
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
            blockText.append(line).push_back('\n');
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
    registry.clear();
    registryIndex.clear();
}

}  // namespace GlShaderMgr
