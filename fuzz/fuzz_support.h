#pragma once
// What the fuzz targets share: the entry points libFuzzer calls (the replay runner calls the
// same ones under GCC), a scratch folder of the process's own, and a quiet log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace rl::fuzz {

// A folder for this process's files, in memory where the system offers it: the preferences
// store flushes every save to the disk, which would otherwise be most of each run.
inline const std::filesystem::path& scratch() {
    // Never destroyed: the clean-up at exit still needs it.
    static const std::filesystem::path* dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                  : std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("ridgeline_fuzz_" + std::to_string(::getpid()));
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return new std::filesystem::path(d);
    }();
    return *dir;
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Thousands of runs a second: the log would be most of the output and much of the time.
inline void quietLog() { Log::setConsoleLevel(LogLevel::Off); }

}  // namespace rl::fuzz
