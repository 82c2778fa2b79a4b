#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ridgeline: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!options->headless) std::fputs("ridgeline: this build has no game window yet; running headless\n", stderr);
    return runHeadless(*options);
}
