// Preferences files from the fuzzer: whatever a file holds, the store loads what it can, saves
// it, and a store reading that save back holds exactly the same values (floats bit for bit).
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "engine/scene/preferences.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

bool sameValue(const rl::Preferences::Value& a, const rl::Preferences::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

std::string describe(const rl::Preferences::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return fmt::format("int {}", *i);
    if (const auto* f = std::get_if<float>(&v)) return fmt::format("float {} ({:#010x})", *f, std::bit_cast<std::uint32_t>(*f));
    return fmt::format("string of {} bytes", std::get<std::string>(v).size());
}

[[noreturn]] void differ(const std::string& what) {
    std::fprintf(stderr, "preferences differ after a save and a reload: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rl::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder of its own each time: a bad file is moved aside beside it.
    const fs::path folder = rl::fuzz::scratch() / "prefs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "preferences.json";
    rl::fuzz::writeFile(file, data, size);

    rl::Preferences::Entries loaded;  // a copy: the store that held it is gone by the reload
    {
        rl::Preferences store(file);
        loaded = store.entries();
        // A store that cannot write says so; one that can must.
        if (store.save() != store.writable()) differ("save() and writable() disagree");
    }
    const rl::Preferences reread(file);
    const auto& again = reread.entries();
    if (again.size() != loaded.size()) differ(fmt::format("{} entries loaded, {} read back", loaded.size(), again.size()));
    for (auto a = loaded.cbegin(), b = again.cbegin(); a != loaded.end(); ++a, ++b) {
        if (a->first != b->first) differ(fmt::format("key of {} bytes read back as one of {}", a->first.size(), b->first.size()));
        if (!sameValue(a->second, b->second))
            differ(fmt::format("a key of {} bytes held {}, read back {}", a->first.size(), describe(a->second), describe(b->second)));
    }
    return 0;
}
