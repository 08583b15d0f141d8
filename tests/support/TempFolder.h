// A private folder for the files one test writes, removed with all it holds when the
// test is done.
#pragma once

#include <string>

class TempFolder {
public:
    // Makes a new folder in the system's temporary folder; its name begins with prefix.
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !path.empty(); }

    // Writes bytes to a file of the folder and returns its path.
    std::string Write(const std::string& fileName, const std::string& bytes) const;

    // Writes bytes to the file at filePath, inside the folder or not, and returns the
    // path; a failed write fails the test.
    static std::string WriteFile(const std::string& filePath, const std::string& bytes);

    std::string path;  // empty when the folder could not be made
};
