// A directory of its own for each test, on the real file system, removed
// with everything in it when the test ends.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvara::test {

class ScratchDirectory {
  public:
    // A new name of its own, made as mkdtemp makes one (which Windows lacks):
    // create_directory fails on a name that is taken.
    ScratchDirectory() {
        std::random_device random;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "kelvara-test-%08x", random());
            if (std::filesystem::create_directory(temporary / name)) {
                path_ = temporary / name;
                return;
            }
        }
        throw std::runtime_error("no scratch directory could be made");
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // The directory as the dialog would have it typed: backslashes and a
    // trailing one.
    std::string typed() const {
        std::string text = path_.string() + "/";
        for (char& c : text) {
            if (c == '/')
                c = '\\';
        }
        return text;
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The lines of a text file.
    static std::vector<std::string> readLines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static void write(const std::string& file, const std::string& content) {
        std::ofstream(file, std::ios::binary) << content;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace kelvara::test
