// The libFuzzer entry of one driver of tests/fuzz/FuzzTargets.h, chosen at
// build time (FUZZ_TARGET_NAME).
//
// FUZZ_WRITE_SEEDS=<dir>: writes the driver's seeds built in code and the
// shipped files it reads into <dir> (one file each) and exits, so a run can
// start from them.

#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#ifndef FUZZ_TARGET_NAME
#error "FUZZ_TARGET_NAME names the driver"
#endif

namespace {

const fuzz::Target& target() {
    static const fuzz::Target* t = fuzz::findTarget(FUZZ_TARGET_NAME);
    if (!t) {
        std::fprintf(stderr, "no fuzz driver named %s\n", FUZZ_TARGET_NAME);
        std::abort();
    }
    return *t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("FUZZ_WRITE_SEEDS")) {
        int i = 0;
        for (const std::string& s : target().seeds())
            std::ofstream(std::string(dir) + "/seed-" + std::to_string(i++), std::ios::binary) << s;
        for (const std::string& s : fuzz::shippedInputs(target(), 64))
            std::ofstream(std::string(dir) + "/shipped-" + std::to_string(i++), std::ios::binary) << s;
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target().run(data, size);
    return 0;
}
