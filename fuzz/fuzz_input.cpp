// Input scripts from the fuzzer: a script is read or refused with a LoadError, never anything
// else.
#include <string>

#include "engine/base/errors.h"
#include "engine/input/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rl::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)rl::InputScript::fromJson(text, "fuzzed.json");
    } catch (const rl::LoadError&) {
    }
    return 0;
}
