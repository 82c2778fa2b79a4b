#pragma once
// Loading from content written by the test: a folder of its own for one test, removed
// afterwards, and what a load's fault says.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/base/errors.h"

namespace rl::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> next{0};
        dir_ = std::filesystem::temp_directory_path() / fmt::format("ridgeline_test_{}_{}", ::getpid(), next++);
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& dir() const { return dir_; }
    // Writes `text` to `name` under the folder, making folders on the way.
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path dir_;
};

// The LoadError `load` throws, as its line; "(no LoadError)" when it loads.
inline std::string loadError(const std::function<void()>& load) {
    try {
        load();
    } catch (const LoadError& e) {
        return e.what();
    }
    return "(no LoadError)";
}

}  // namespace rl::test
