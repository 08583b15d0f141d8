// Fuzz target for the shader source file loader. Each input is written to a file and
// loaded into the block registry, empty or as earlier inputs left it. What the load
// registered, printed on standard error and returned is checked against a small reference
// reader of the block-file format; on any disagreement both sides are printed and the
// target aborts, so that libFuzzer keeps the input.
#include "ShaderBlocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Where the sanitizers print their reports; absent from a build without sanitizers.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

using GlShaderMgr::FindShdrInfo;
using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::NumShdrInfos;

// Half of the inputs, chosen by their bytes, are loaded into an empty registry, which
// gives libFuzzer the same coverage for them every time; the others are loaded into the
// registry as earlier inputs left it, where names from those inputs are duplicates and
// an earlier block lies next to the new ones. The registry is also emptied once it holds
// more than maxRegistryBlocks blocks (environment variable LOADER_FUZZ_RESET_BLOCKS; 0
// empties it before every input).
std::size_t maxRegistryBlocks = 256;
const uint32_t kOnEarlierBlocksOneIn = 2;
const std::size_t kMaxRegistryTextBytes = 16u << 20;  // block text kept before emptying, bytes
const std::size_t kMaxShownBytes = 2000;              // bytes of a text shown in a report

const char* const kTypeNames[] = {"vertexshader", "fragmentshader", "geometryshader",
                                  "codeblock"};

const std::string kBeginInBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n";
const std::string kEndWithoutBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.\n";
const std::string kEofInBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n";
const std::string kNoBlock = "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n";

struct Block {
    int32_t type;
    std::string name;
    std::string text;
    long firstLine;  // the line after the block's begin line
};

bool operator==(const Block& a, const Block& b)
{
    return a.type == b.type && a.name == b.name && a.text == b.text && a.firstLine == b.firstLine;
}

// What one load does: its result, everything it prints, and the blocks it appends.
struct Outcome {
    bool result = false;
    std::string messages;
    std::vector<Block> blocks;
    std::vector<std::string> namesRead;  // every block name on a begin line that was read
};

// ---------------------------------------------------------------------------------------
// The reference reader: the file format rules written out the plain way, line by line.

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;  // the program keeps the C locale
}

// The next white-space separated token of a line at or after pos, empty when there is
// none; pos moves past it.
std::string NextToken(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsSpace(line[pos]))
        ++pos;
    return std::string(line.substr(start, pos - start));
}

bool HasPrefix(const std::string& token, const char* marker)
{
    const std::size_t length = std::strlen(marker);
    return token.size() >= length && std::memcmp(token.data(), marker, length) == 0;
}

// The type code of a type name after lowering, or -1.
int32_t TypeCode(std::string& typeName)
{
    for (char& c : typeName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t code = 0; code < 4; ++code) {
        if (typeName == kTypeNames[code])
            return code;
    }
    return -1;
}

// What loading bytes from fileName should do when the registry holds the names
// registered.
Outcome ExpectedLoad(std::string_view bytes, const std::string& fileName,
                     const std::unordered_map<std::string, std::size_t>& registered)
{
    Outcome out;
    std::unordered_set<std::string> namesOfThisFile;
    const auto fail = [&](const std::string& message, long lineNumber) {
        out.messages = message + "     Error on line " + std::to_string(lineNumber) + " of " +
                       fileName + ".\n";
        return out;
    };
    bool inBlock = false;
    long lineNumber = 1;
    for (std::size_t pos = 0; pos < bytes.size(); ++lineNumber) {
        const std::size_t newline = bytes.find('\n', pos);
        std::string_view line;
        if (newline == std::string_view::npos) {
            line = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line = bytes.substr(pos, newline - pos);
            pos = newline + 1;
            // CRLF files load like LF files; only the carriage return before the newline goes.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
        }
        std::size_t tokenEnd = 0;
        const std::string first = NextToken(line, tokenEnd);
        const bool begin = HasPrefix(first, "#beginglsl");
        const bool end = !begin && HasPrefix(first, "#endglsl");
        if (begin && inBlock)
            return fail(kBeginInBlock, lineNumber);
        if (begin) {
            std::string typeName = NextToken(line, tokenEnd);
            const std::string name = NextToken(line, tokenEnd);
            out.namesRead.push_back(name);
            const int32_t type = TypeCode(typeName);
            if (type < 0) {
                return fail("GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" +
                                typeName + "'.\n",
                            lineNumber);
            }
            if (registered.count(name) != 0 || !namesOfThisFile.insert(name).second) {
                return fail("GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `" +
                                name + "'.\n",
                            lineNumber);
            }
            out.blocks.push_back({type, name, "", lineNumber + 1});
            inBlock = true;
        } else if (end && !inBlock) {
            return fail(kEndWithoutBlock, lineNumber);
        } else if (end) {
            inBlock = false;
        } else if (inBlock) {
            out.blocks.back().text.append(line).push_back('\n');
        }
    }
    if (inBlock)
        return fail(kEofInBlock, lineNumber);
    if (out.blocks.empty())
        return fail(kNoBlock, lineNumber);
    out.result = true;
    return out;
}

// ---------------------------------------------------------------------------------------
// Files and descriptors of the target.

int reportFd = 2;          // the standard error the fuzzer was started with
int inputFd = -1;          // the file each input is written to
std::string inputPath;     // its name, which the loader opens and prints in its messages
int captureFd = -1;        // the file that descriptor 2 points at while a load runs
int outsideStderrFd = -1;  // what descriptor 2 is between loads

void Report(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(reportFd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void SetupFailure(const std::string& what)
{
    Report("LoaderFuzzer: " + what + ": " + std::strerror(errno) + "\n");
    std::abort();
}

// Both files live in memory and have no name in any directory, so nothing is left
// behind however the run ends (libFuzzer leaves with _Exit, past any atexit handler).
// The loader reaches the input file through its descriptor's name in /proc.
void MakeScratchFiles()
{
    inputFd = ::memfd_create("loader-fuzz-input", MFD_CLOEXEC);
    captureFd = ::memfd_create("loader-fuzz-stderr", MFD_CLOEXEC);
    if (inputFd < 0 || captureFd < 0)
        SetupFailure("cannot create the scratch files");
    inputPath = "/proc/self/fd/" + std::to_string(inputFd);
    std::FILE* probe = std::fopen(inputPath.c_str(), "r");
    if (probe == nullptr)
        SetupFailure("cannot open " + inputPath);
    std::fclose(probe);
}

void WriteAt(int fd, std::string_view bytes)
{
    if (::ftruncate(fd, 0) != 0)
        SetupFailure("cannot truncate a scratch file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(done));
        if (n <= 0)
            SetupFailure("cannot write " + inputPath);
        done += static_cast<std::size_t>(n);
    }
}

// Loads the input file with descriptor 2 pointing at the capture file, so that both
// std::cerr and stdio's stderr land there; sanitizer reports keep going to reportFd.
bool LoadCapturingStderr(std::string& messages)
{
    std::cerr.flush();
    std::fflush(stderr);
    if (outsideStderrFd < 0)
        outsideStderrFd = ::dup(2);
    if (outsideStderrFd < 0 || ::ftruncate(captureFd, 0) != 0 ||
        ::lseek(captureFd, 0, SEEK_SET) != 0 || ::dup2(captureFd, 2) < 0)
        SetupFailure("cannot redirect standard error");
    const bool result = GlShaderMgr::LoadShaderSource(inputPath);
    std::cerr.flush();
    std::fflush(stderr);
    if (::dup2(outsideStderrFd, 2) < 0)
        SetupFailure("cannot restore standard error");
    struct stat captured {};
    if (::fstat(captureFd, &captured) != 0)
        SetupFailure("cannot stat the captured standard error");
    messages.assign(static_cast<std::size_t>(captured.st_size), '\0');
    std::size_t done = 0;
    while (done < messages.size()) {
        const ssize_t n = ::pread(captureFd, messages.data() + done, messages.size() - done,
                                  static_cast<off_t>(done));
        if (n <= 0)
            SetupFailure("cannot read the captured standard error");
        done += static_cast<std::size_t>(n);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// The registry as the reference reader saw it grow.

std::vector<Block> shadowRegistry;            // every block registered since the last reset
std::unordered_map<std::string, std::size_t> shadowNames;  // their names and positions
std::size_t shadowTextBytes = 0;              // the length of all their text, bytes
// The inputs since the last reset that appended blocks, in order: loaded one after
// another they rebuild the registry in which an input failed.
std::vector<std::string> history;
std::string artifactPrefix = "./";  // libFuzzer's -artifact_prefix, where history is saved

Block RegistryBlock(std::size_t position)
{
    const ShdrInfo& info = GetShdrInfo(position);
    return {info.shaderType, info.name, info.sourceCode, info.firstLine};
}

// Whole-registry check: the records, their order, no shader objects, and the index.
std::string CompareWholeRegistry()
{
    std::string problems;
    if (NumShdrInfos() != shadowRegistry.size()) {
        return "the registry holds " + std::to_string(NumShdrInfos()) + " blocks where " +
               std::to_string(shadowRegistry.size()) + " were registered\n";
    }
    for (std::size_t i = 0; i < shadowRegistry.size() && problems.empty(); ++i) {
        if (!(RegistryBlock(i) == shadowRegistry[i]))
            problems += "block " + std::to_string(i) + " changed after its load\n";
        if (GetShdrInfo(i).shaderId != 0)
            problems += "block " + std::to_string(i) + " has a shader object\n";
        if (FindShdrInfo(shadowRegistry[i].name) != i)
            problems += "FindShdrInfo does not find block " + std::to_string(i) + " at its place\n";
    }
    return problems;
}

void ResetRegistry()
{
    GlShaderMgr::ForgetAllBlocks();
    shadowRegistry.clear();
    shadowNames.clear();
    shadowTextBytes = 0;
    history.clear();
}

std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMaxShownBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                out += static_cast<char>(c);
            } else {
                const char hex[] = "0123456789abcdef";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    out += "\"";
    if (text.size() > kMaxShownBytes)
        out += " ... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string Describe(const Outcome& outcome)
{
    std::string out = std::string("  result ") + (outcome.result ? "true" : "false") +
                      "\n  standard error " + Escaped(outcome.messages) + "\n  " +
                      std::to_string(outcome.blocks.size()) + " blocks appended\n";
    for (const Block& block : outcome.blocks) {
        out += "    type " + std::to_string(block.type) + " name " + Escaped(block.name) +
               " from line " + std::to_string(block.firstLine) + " text " + Escaped(block.text) + "\n";
    }
    return out;
}

// A reader that takes its file in chunks has to carry a line over from one chunk to the
// next. One input in kPaddedOneIn is loaded behind commentary that puts a power-of-two
// offset from 4 KiB to 256 KiB (a likely chunk boundary) inside the input, at a place
// that depends on the input.
const std::size_t kLargestBoundary = std::size_t{256} << 10;  // bytes
const uint32_t kPaddedOneIn = 16;
const uint32_t kBoundaries = 7;  // 4 KiB, 8 KiB, ..., 256 KiB

// What decides, for each input, the registry it meets and the commentary before it.
uint32_t Hash(std::string_view bytes)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Bytes of commentary to load before the input: 0 for most inputs.
std::size_t PaddingFor(std::string_view bytes)
{
    uint32_t hash = Hash(bytes);
    if (hash % kPaddedOneIn != 0)
        return 0;
    hash /= kPaddedOneIn;
    const std::size_t boundary = std::size_t{4096} << (hash % kBoundaries);
    hash /= kBoundaries;
    return boundary - hash % (std::min(bytes.size(), boundary / 2) + 1);
}

// kLargestBoundary bytes of commentary lines; every tail of it is commentary too, ending
// with a newline.
const std::string& Commentary()
{
    static const std::string text = [] {
        std::string line = "//" + std::string(1021, ' ') + "\n";
        std::string all;
        while (all.size() < kLargestBoundary)
            all += line;
        return all;
    }();
    return text;
}

// Loads bytes and compares everything the load did with the reference reader. Returns
// a report of the differences, empty when there are none; the shadow registry then
// holds the new blocks.
std::string LoadAndCompare(std::string_view bytes)
{
    const std::size_t before = NumShdrInfos();
    if (before != shadowRegistry.size())
        return CompareWholeRegistry();
    // The last block of earlier loads is the one a stray write to the registry's end
    // would reach.
    const bool hadBlocks = before > 0;
    const Block lastBefore = hadBlocks ? RegistryBlock(before - 1) : Block{};

    const std::size_t padding = PaddingFor(bytes);
    std::string padded;
    std::string_view file = bytes;
    if (padding > 0) {
        padded = Commentary().substr(Commentary().size() - padding);
        padded.append(bytes);
        file = padded;
    }
    const Outcome expected = ExpectedLoad(file, inputPath, shadowNames);
    WriteAt(inputFd, file);
    Outcome actual;
    actual.result = LoadCapturingStderr(actual.messages);
    for (std::size_t i = before; i < NumShdrInfos(); ++i)
        actual.blocks.push_back(RegistryBlock(i));

    std::string problems;
    if (actual.result != actual.messages.empty())
        problems += "the result does not agree with the messages printed\n";
    if (actual.result != expected.result)
        problems += "the result differs\n";
    if (actual.messages != expected.messages)
        problems += "the messages on standard error differ\n";
    if (!(actual.blocks == expected.blocks))
        problems += "the blocks appended differ\n";
    if (hadBlocks && !(RegistryBlock(before - 1) == lastBefore))
        problems += "the last block of an earlier load changed\n";
    for (std::size_t i = before; i < NumShdrInfos(); ++i) {
        if (GetShdrInfo(i).shaderId != 0)
            problems += "block " + std::to_string(i) + " has a shader object\n";
        if (FindShdrInfo(GetShdrInfo(i).name) != i)
            problems += "FindShdrInfo does not find block " + std::to_string(i) + " at its place\n";
    }
    // Every name that a begin line gave is found where it is registered, or nowhere.
    for (std::size_t n = 0; problems.empty() && n < expected.namesRead.size(); ++n) {
        const std::string& name = expected.namesRead[n];
        std::size_t where = NumShdrInfos();
        if (const auto earlier = shadowNames.find(name); earlier != shadowNames.end())
            where = earlier->second;
        for (std::size_t i = 0; i < expected.blocks.size(); ++i) {
            if (expected.blocks[i].name == name)
                where = before + i;
        }
        if (FindShdrInfo(name) != where) {
            problems += "FindShdrInfo(" + Escaped(name) + ") gives " +
                        std::to_string(FindShdrInfo(name)) + " instead of " +
                        std::to_string(where) + "\n";
        }
    }
    if (!problems.empty()) {
        return problems + "input " + Escaped(bytes) + "\nloaded" +
               (padding > 0 ? " behind " + std::to_string(padding) + " bytes (" +
                                  std::to_string((padding + 1023) / 1024) +
                                  " lines) of commentary"
                            : std::string()) +
               " into a registry of " + std::to_string(before) + " blocks\nexpected:\n" +
               Describe(expected) +
               "actual:\n" + Describe(actual);
    }
    if (!actual.blocks.empty())
        history.emplace_back(bytes);
    for (Block& block : actual.blocks) {
        shadowNames.emplace(block.name, shadowRegistry.size());
        shadowTextBytes += block.text.size();
        shadowRegistry.push_back(std::move(block));
    }
    return {};
}

// Writes the inputs as files named in loading order and returns a pattern that names
// them all in that order.
std::string SaveHistory(const std::vector<std::string>& inputs)
{
    const std::string stem = artifactPrefix + "history-" + std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06zu", i);
        const std::string path = stem + number;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            Report("LoaderFuzzer: cannot write " + path + "\n");
            return "(not saved)";
        }
        WriteAt(fd, inputs[i]);
        ::close(fd);
    }
    return stem + "*";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string prefixFlag = "-artifact_prefix=";
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], prefixFlag.c_str(), prefixFlag.size()) == 0)
            artifactPrefix = (*argv)[i] + prefixFlag.size();
    }
    reportFd = ::dup(2);
    if (reportFd < 0)
        SetupFailure("cannot duplicate standard error");
    // Sanitizer reports must not vanish into the capture file.
    if (__sanitizer_set_report_fd != nullptr)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(reportFd)));
    if (const char* limit = std::getenv("LOADER_FUZZ_RESET_BLOCKS"))
        maxRegistryBlocks = std::strtoul(limit, nullptr, 10);
    MakeScratchFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The top bits of the hash, since its low bits decide the padding.
    const bool onEarlierBlocks = (Hash(bytes) >> 24) % kOnEarlierBlocksOneIn == 0;
    if (!onEarlierBlocks || shadowRegistry.size() > maxRegistryBlocks ||
        shadowTextBytes > kMaxRegistryTextBytes || maxRegistryBlocks == 0) {
        const std::string problems = CompareWholeRegistry();
        if (!problems.empty()) {
            Report("LoaderFuzzer: registry check failed:\n" + problems);
            std::abort();
        }
        ResetRegistry();
    }
    const std::string problems = LoadAndCompare(bytes);
    if (problems.empty())
        return 0;
    Report("LoaderFuzzer: the loader and the reference reader disagree:\n" + problems);
    if (!history.empty()) {
        const std::vector<std::string> earlier = history;
        // Saved inputs run alone start from an empty registry: say whether that is enough.
        ResetRegistry();
        if (!LoadAndCompare(bytes).empty()) {
            Report("On an empty registry the same input disagrees too.\n");
        } else {
            Report("On an empty registry the same input loads as expected: the blocks of "
                   "earlier inputs matter. Replay them before it:\n  loader_fuzzer " +
                   SaveHistory(earlier) + " INPUT\n");
        }
    }
    std::abort();
}
