// Benchmarks that need a process of their own, for its start-up or its peak memory,
// run this program again in a child mode. The child measures itself and writes its
// figures into a file that the parent reads, so that nothing depends on how the
// system reports on a child.
#pragma once

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it holds when
// the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, or "" when it could not be made.
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// Runs executable in folder with "--child", then words, then the path of a results
// file, and returns the numbers the child wrote there; empty when the child failed,
// after printing its output on standard error.
std::vector<double> RunChild(const std::string& executable, const std::string& folder,
                             const std::vector<std::string>& words);

// The child's side: writes the values to path, one a line. False when it cannot.
bool WriteChildFigures(const std::string& path, const std::vector<double>& values);
