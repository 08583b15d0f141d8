/*
 * The constructor claims a fresh directory and records it in path, which Write prefixes to file
 * names and the destructor uses to decide whether there is anything to remove.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

TempFolder::TempFolder(const std::string& prefix)
{
    // A random name, taken only if no other process has taken it yet.
    std::random_device seed;
    std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const std::string candidate = ::testing::TempDir() + prefix + "_" + std::to_string(random());
        std::error_code error;
        // False for a name already taken as well as for an error, so either leads to another
        // random name.
        if (std::filesystem::create_directory(candidate, error))
            path = candidate;
    }
}

TempFolder::~TempFolder()
{
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

std::string TempFolder::Write(const std::string& fileName, const std::string& bytes) const
{
    return WriteFile(path + "/" + fileName, bytes);
}

std::string TempFolder::WriteFile(const std::string& filePath, const std::string& bytes)
{
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a write that fails only then still shows in the check
    // below.
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << filePath;
    return filePath;
}
