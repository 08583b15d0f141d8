// Child runs of the benchmark program: started through the system's command
// interpreter, which every system has, with the figures passed back in a file.
#include "ChildRuns.h"

#include "Platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Keeps a path with spaces together as one word of the command line.
std::string Quoted(const std::string& word)
{
    return "\"" + word + "\"";
}

}  // namespace

// Reports failure through an empty path, which callers must check before they use the folder.
ScratchFolder::ScratchFolder(const std::string& purpose)
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        return;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            base / ("skitterdrift-" + purpose + "-" + std::to_string(random() % 1000000000u));
        // True only when this call made the folder. A name already taken gives false and another
        // number is drawn, so the destructor removes no folder that was there before.
        if (fs::create_directory(candidate, error)) {
            path = candidate.string();
            return;
        }
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!path.empty()) {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

std::vector<double> RunChild(const std::string& executable, const std::string& folder,
                             const std::vector<std::string>& words)
{
    std::error_code error;
    // The child inherits this working directory. It is set for the whole process and stays set
    // after the return.
    fs::current_path(folder, error);
    const ScratchFolder scratch("child");
    if (error || scratch.Path().empty())
        return {};
    const std::string results = (fs::path(scratch.Path()) / "figures.txt").string();
    const std::string log = (fs::path(scratch.Path()) / "output.txt").string();
    // For the words peak-memory and 20 this gives "executable" --child "peak-memory" "20" "results
    // file", followed by the redirections.
    std::string commandLine = Quoted(executable) + " --child";
    for (const std::string& word : words)
        commandLine += " " + Quoted(word);
    // The child prints the program's banner; it belongs in the log, not among the figures.
    commandLine += " " + Quoted(results) + " > " + Quoted(log) + " 2>&1";

    const bool exited = RunCommandLine(commandLine);
    std::vector<double> values;
    std::ifstream in(results);
    // Stops at the end or at the first text that is no number; a missing file leaves values empty.
    for (double value = 0.0; in >> value;)
        values.push_back(value);
    // Figures from a failed run are dropped too. The log is read here because scratch deletes it
    // on return.
    if (!exited || values.empty()) {
        std::ifstream output(log);
        const std::string text{std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "a child run failed: %s\n%s", commandLine.c_str(), text.c_str());
        return {};
    }
    return values;
}

bool WriteChildFigures(const std::string& path, const std::vector<double>& values)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    for (double value : values)
        std::fprintf(file, "%.9g\n", value);
    // Buffered figures may reach the disk only on closing, so a failed write can first show here.
    return std::fclose(file) == 0;
}
